// The current user, avatars and the release train.
#include "support.hpp"

namespace sandbox::testing {
namespace {

using Users = ServiceTest;

// The length 29 is given explicitly because the bytes contain zeros, and building the string from
// the pointer alone would stop at the first zero. The service accepts these bytes as an image,
// while "not an image" gets 422.
const std::string k_png("\x89PNG\r\n\x1a\n\0\0\0\rIHDR\0\0\0\x01\0\0\0\x01\x08\x06\0\0\0", 29);

TEST_F(Users, MeDescribesTheSignedInUser) {
    auto r = get_as("analyst", "/api/v1/users/me");
    ASSERT_TRUE(r);
    ASSERT_EQ(r->status, 200);
    Json me = body_of(r);
    EXPECT_EQ(me["displayName"], "Jordan Chen");
    EXPECT_EQ(me["email"], "analyst@tavrin-demo.example");
    // Seeded users start with no avatar.
    EXPECT_TRUE(me["avatarUrl"].is_null());
    EXPECT_EQ(me["orgId"], "org-tavrin-demo");
}

TEST_F(Users, AnUploadedAvatarIsStoredAndServedBack) {
    std::string token = token_for("operator");
    // The service reads the image from the form field named "file"; the bad-upload test shows that
    // the field "picture" is refused.
    httplib::MultipartFormDataItems form{{"file", k_png, "avatar.png", "image/png"}};
    auto r = client().Post("/api/v1/users/me/avatar", bearer(token), form);
    ASSERT_TRUE(r);
    ASSERT_EQ(r->status, 200) << r->body;
    std::string url = body_of(r)["avatarUrl"];
    std::string prefix = "http://127.0.0.1:" + std::to_string(m_port) + "/api/v1/users/avatars/";
    // rfind with position 0 only matches at the start, so this checks that the URL begins with the
    // avatar prefix on the test's port.
    ASSERT_EQ(url.rfind(prefix, 0), 0u) << url;

    // Only the path from "/api/" on is sent, because client() is already bound to the host and
    // port.
    auto image = client().Get(url.substr(url.find("/api/")));
    ASSERT_TRUE(image);
    EXPECT_EQ(image->status, 200);
    EXPECT_EQ(image->get_header_value("Content-Type"), "image/png");
    EXPECT_EQ(image->body, k_png);

    auto me = client().Get("/api/v1/users/me", bearer(token));
    // The uploaded avatar's URL becomes the user's avatarUrl.
    EXPECT_EQ(body_of(me)["avatarUrl"], url);
}

TEST_F(Users, BadAvatarUploadsAreRefused) {
    std::string token = token_for("operator");
    struct Upload {
        httplib::MultipartFormDataItems form;
        int status;
    };
    // The refusals are bytes that are not an image (422), a missing "file" field (422) and an
    // image padded past 2 MiB (413); each answer carries a message.
    for (const auto& c :
         {Upload{{{"file", "not an image", "avatar.png", "image/png"}}, 422},
          Upload{{{"picture", k_png, "avatar.png", "image/png"}}, 422},
          Upload{{{"file", k_png + std::string(2 * 1024 * 1024, '\0'), "avatar.png", "image/png"}},
                 413}}) {
        auto r = client().Post("/api/v1/users/me/avatar", bearer(token), c.form);
        ASSERT_TRUE(r);
        EXPECT_EQ(r->status, c.status) << r->body;
        EXPECT_FALSE(message_of(r).empty());
    }
    auto not_multipart =
        client().Post("/api/v1/users/me/avatar", bearer(token), "{}", "application/json");
    ASSERT_TRUE(not_multipart);
    EXPECT_EQ(not_multipart->status, 400);
    // None of the refused uploads changed the avatar, so it is still null.
    EXPECT_TRUE(body_of(client().Get("/api/v1/users/me", bearer(token)))["avatarUrl"].is_null());
}

TEST_F(Users, PresetAvatarsMustBeHttpsAddresses) {
    std::string token = token_for("operator");
    std::string preset = "https://avatars.example/9.x/notionists/png?seed=Sara";
    auto ok = post_json("/api/v1/users/me/avatar/preset", {{"presetUrl", preset}}, bearer(token));
    ASSERT_TRUE(ok);
    EXPECT_EQ(ok->status, 200);
    EXPECT_EQ(body_of(ok)["avatarUrl"], preset);
    // A preset address using plain http is refused with 422.
    auto plain = post_json("/api/v1/users/me/avatar/preset",
                           {{"presetUrl", "http://x.example/a.png"}}, bearer(token));
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->status, 422);
}

TEST_F(Users, TheReleaseTrainFollowsTheControlEndpoint) {
    auto before = client().Get("/api/v1/platform/release-train/current?channel=stable");
    ASSERT_TRUE(before);
    ASSERT_EQ(before->status, 200);
    Json train = body_of(before);
    // Before any change the stable channel reports the seeded train, including a desktop component
    // named ads.
    EXPECT_EQ(train["train"], "2026.12");
    bool has_ads = false;
    for (const auto& c : train["components"])
        has_ads = has_ads || (c["component"] == "ads" && c["componentType"] == "desktop");
    EXPECT_TRUE(has_ads);

    // The control route is called with PUT here, whereas control() always posts.
    auto set = client().Put(
        "/__sandbox/release-train",
        Json{{"version", "0.3.0"}, {"minVersion", "0.2.0"}, {"enforcement", "recommended"}}.dump(),
        "application/json");
    ASSERT_TRUE(set);
    ASSERT_EQ(set->status, 200) << set->body;
    // With no channel parameter, the answer carries the component values that were just set.
    Json after = body_of(client().Get("/api/v1/platform/release-train/current"));
    for (const auto& c : after["components"]) {
        if (c["component"] == "ads" && c["componentType"] == "desktop") {
            EXPECT_EQ(c["version"], "0.3.0");
            EXPECT_EQ(c["minVersion"], "0.2.0");
            EXPECT_EQ(c["enforcement"], "recommended");
        }
    }
    // An unknown channel gives 404.
    auto unknown = client().Get("/api/v1/platform/release-train/current?channel=nightly");
    ASSERT_TRUE(unknown);
    EXPECT_EQ(unknown->status, 404);
}

}  // namespace
}  // namespace sandbox::testing
