// Uploads into the asset library: upload addresses, the HTTPS listener that takes the file (with
// its CORS answers, limits and scripted refusals and stalls), and the registration of an uploaded
// file as an asset that processes on the service clock.
#include <future>
#include <regex>

#include "sandbox/png.hpp"
#include "support.hpp"

namespace sandbox::testing {
namespace {

// This 64 KiB limit is passed to upload_max_bytes. The listener test sends k_test_limit + 1 bytes
// to get 413 and exactly k_test_limit bytes to get 200, so the limit is inclusive.
constexpr std::size_t k_test_limit = 64 * 1024;

// The picture is 30 by 20 pixels of RGB, which is 30 * 20 * 3 = 1800 bytes all set to 0x80.
// Registration reads the width 30 and height 20 back into fileMetadata.
std::string small_png() {
    Picture p;
    p.width = 30;
    p.height = 20;
    p.rgb.assign(30 * 20 * 3, 0x80);
    return encode_png(p);
}

class Uploads : public ServiceTest {
  protected:
    // The limit is set in the constructor because ServiceTest::SetUp passes m_options to
    // Service::create.
    Uploads() { m_options.upload_max_bytes = k_test_limit; }

    void SetUp() override {
        ServiceTest::SetUp();
        m_token = token_for("operator");
        Json brands =
            body_of(client().Get("/api/v1/ads/brands?accountId=acct-0001", bearer(m_token)));
        ASSERT_FALSE(brands.empty());
        // The first brand of acct-0001 is the default brandEntityId in register_asset, and it is
        // also the brand whose logo list the processing test reads.
        m_brand = brands[0]["brandEntityId"];
    }

    httplib::Result ask_upload_url(const std::string& query) const {
        // The query is sent as given, without escaping, so cases can pass encoded text such as %20
        // and %2F straight to the service.
        return client().Get("/api/v1/ads/creatives/media/upload-url?" + query, bearer(m_token));
    }

    std::string upload_url(const std::string& file, const std::string& type,
                           const std::string& account = "acct-0001") const {
        auto r =
            ask_upload_url("accountId=" + account + "&filename=" + file + "&contentType=" + type);
        EXPECT_TRUE(r);
        if (!r) return "";
        EXPECT_EQ(r->status, 200) << r->body;
        // The result is empty when the answer has no uploadUrl, and the failed EXPECT has already
        // been recorded by then.
        return body_of(r).value("uploadUrl", "");
    }

    // The upload listener's certificate is made at start and trusted by nobody.
    std::unique_ptr<httplib::SSLClient> storage() const {
        auto c = std::make_unique<httplib::SSLClient>("127.0.0.1", m_service->upload_port());
        // Certificate checks are turned off because the listener's certificate is created at
        // start.
        c->enable_server_certificate_verification(false);
        c->set_connection_timeout(2);
        c->set_read_timeout(10);
        return c;
    }

    static std::string path_of(const std::string& url) {
        // Everything before "/upload/" is cut off, so the path can be sent through an SSLClient
        // already bound to upload_port. A bare path such as "/upload/0123…" is found at position 0
        // and returned whole.
        auto at = url.find("/upload/");
        return at == std::string::npos ? url : url.substr(at);
    }

    httplib::Result put(const std::string& url, const std::string& bytes, const std::string& type,
                        const httplib::Headers& headers = {}) const {
        return storage()->Put(path_of(url), headers, bytes, type);
    }

    httplib::Result register_asset(const Json& fields) const {
        Json body{{"accountId", "acct-0001"},
                  {"name", "pillow.png"},
                  {"assetType", "IMAGE"},
                  {"brandEntityId", m_brand},
                  {"assetSubTypeList", {"PRODUCT_IMAGE"}}};
        // update overwrites the defaults with the given fields and adds new keys. For example,
        // {"url", nullptr} adds a null url, and {"name", ""} replaces "pillow.png".
        body.update(fields);
        return client().Post("/api/v1/ads/creatives/assets/register", bearer(m_token), body.dump(),
                             "application/json");
    }

    Json asset(const std::string& id) const {
        auto r = client().Get("/api/v1/ads/creatives/assets/" + id + "?accountId=acct-0001",
                              bearer(m_token));
        EXPECT_TRUE(r);
        return body_of(r);
    }

    void advance_clock(std::int64_t ms) const {
        // This moves the service's own clock forward, so asset processing finishes without the
        // test waiting in real time.
        auto r = control("/clock/advance", {{"ms", ms}});
        ASSERT_TRUE(r);
        ASSERT_EQ(r->status, 200) << r->body;
    }

    void script(const Json& rule) const {
        // The rule changes what happens to a later upload or registration. The scripted test shows
        // that a forbidden rule applies to one upload only.
        auto r = control("/uploads/outcomes", rule);
        ASSERT_TRUE(r);
        ASSERT_EQ(r->status, 200) << r->body;
    }

    std::string m_token;
    std::string m_brand;
};

TEST_F(Uploads, AnUploadAddressIsAnHttpsAddressOfTheUploadListener) {
    std::string url = upload_url("pillow.png", "image/png");
    std::smatch m;
    ASSERT_TRUE(
        std::regex_match(url, m, std::regex(R"(https://127\.0\.0\.1:(\d+)/upload/[0-9a-f]{32})")))
        << url;
    EXPECT_EQ(std::stoi(m[1].str()), m_service->upload_port());
    // A second request for the same file and type gets a different address, so addresses are not
    // derived from their inputs.
    EXPECT_NE(upload_url("pillow.png", "image/png"), url);
}

TEST_F(Uploads, UploadAddressesAreRefusedForWhatTheLibraryCannotTake) {
    struct Case {
        const char* query;
        int status;
        const char* message;
    };
    // Each case checks the status and the exact message text. An unknown account gives 404, and
    // every other fault gives 400.
    const Case cases[] = {
        {"accountId=acct-0001&filename=a.gif&contentType=image/gif", 400,
         "contentType image/gif is not supported; upload image/jpeg, image/png, video/mp4 or "
         "video/quicktime"},
        {"accountId=acct-0001&filename=a.png", 400, "contentType is required"},
        {"accountId=acct-0001&contentType=image/png", 400, "filename is required"},
        {"accountId=acct-0001&filename=%20&contentType=image/png", 400, "filename is required"},
        {"accountId=acct-0001&filename=..%2Fa.png&contentType=image/png", 400,
         "filename must be a file name without folders or control characters"},
        {"filename=a.png&contentType=image/png", 400, "accountId is required"},
        {"accountId=acct-9999&filename=a.png&contentType=image/png", 404,
         "no ad account acct-9999"},
    };
    for (const auto& c : cases) {
        auto r = ask_upload_url(c.query);
        ASSERT_TRUE(r);
        EXPECT_EQ(r->status, c.status) << c.query;
        EXPECT_EQ(message_of(r), c.message) << c.query;
    }
    // Every content type listed in the gif refusal message is accepted, even for a filename
    // without an extension.
    for (const char* type : {"image/jpeg", "image/png", "video/mp4", "video/quicktime"})
        EXPECT_FALSE(upload_url("file", type).empty()) << type;
}

TEST_F(Uploads, AnUploadedFileIsRegisteredAndProcessesOnTheServiceClock) {
    const std::string png = small_png();
    std::string url = upload_url("pillow.png", "image/png");

    // The address has been issued but no file has been put there yet, so registering it gives 409
    // rather than 400.
    auto early = register_asset({{"url", url}});
    ASSERT_TRUE(early);
    EXPECT_EQ(early->status, 409);
    EXPECT_EQ(message_of(early),
              "the file has not arrived at this upload address; upload it before registering the "
              "asset");

    auto sent = put(url, png, "image/png");
    ASSERT_TRUE(sent);
    ASSERT_EQ(sent->status, 200) << sent->body;
    // A GET on the same listener path serves back the stored bytes together with the declared
    // Content-Type.
    auto stored = storage()->Get(path_of(url));
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->body, png);
    EXPECT_EQ(stored->get_header_value("Content-Type"), "image/png");
    // Each address takes one file; a second PUT gets 409 even with identical bytes.
    auto again = put(url, png, "image/png");
    ASSERT_TRUE(again);
    EXPECT_EQ(again->status, 409);
    EXPECT_EQ(message_of(again), "a file was already uploaded to this address");

    // The sub-type is changed to LOGO so the asset also shows up in the brand's logo list checked
    // below.
    auto registered = register_asset({{"url", url}, {"assetSubTypeList", {"LOGO"}}});
    ASSERT_TRUE(registered);
    ASSERT_EQ(registered->status, 200) << registered->body;
    const std::string id = body_of(registered)["assetId"];
    EXPECT_EQ(body_of(registered)["versionId"], "version_v1");

    // The new asset leads the library, processing, with the size read from the file.
    Json page = body_of(client().Get("/api/v1/ads/creatives/assets?accountId=acct-0001&pageSize=1",
                                     bearer(m_token)));
    // pageSize=1 returns only the first entry, so the new asset must come first in the library
    // listing.
    ASSERT_EQ(page["assets"].size(), 1u);
    Json listed = page["assets"][0];
    EXPECT_EQ(listed["assetId"], id);
    EXPECT_EQ(listed["status"], "PROCESSING");
    EXPECT_EQ(listed["name"], "pillow.png");
    EXPECT_EQ(listed["storageLocationUrls"]["defaultUrl"], url);
    EXPECT_EQ(listed["fileMetadata"], (Json{{"width", 30}, {"height", 20}}));
    auto logos = [&] {
        return body_of(client().Get(
            "/api/v1/ads/creatives/assets/by-brand/" + m_brand + "?accountId=acct-0001",
            bearer(m_token)));
    };
    // This returns null when the asset is missing from the logo list, so a missing logo fails the
    // comparison instead of throwing.
    auto logo_status = [&]() -> Json {
        for (const auto& l : logos())
            if (l["assetId"] == id) return l["status"];
        return nullptr;
    };
    EXPECT_EQ(logo_status(), "PROCESSING");

    // The clock moves past k_asset_processing_ms with a 1000 ms margin. The library then reports
    // ACTIVE while the brand's logo list reports AVAILABLE for the same asset.
    advance_clock(k_asset_processing_ms + 1000);
    Json done = asset(id);
    EXPECT_EQ(done["status"], "ACTIVE");
    EXPECT_EQ(done["assetVersionList"][0]["assetStatus"], "ACTIVE");
    EXPECT_EQ(done["assetVersionList"][0]["failedSpecChecks"], Json::array());
    EXPECT_EQ(logo_status(), "AVAILABLE");

    // After a successful registration the address cannot be registered again, and the message
    // names the existing asset id.
    auto twice = register_asset({{"url", url}});
    ASSERT_TRUE(twice);
    EXPECT_EQ(twice->status, 409);
    EXPECT_EQ(message_of(twice), "this upload is already registered as asset " + id);
}

TEST_F(Uploads, AScriptedRegistrationFailsItsFormatCheck) {
    std::string url = upload_url("clip.mp4", "video/mp4");
    // The listener accepts bytes that are not really a video, so a format failure can only come
    // from the scripted rule.
    auto sent = put(url, "not really a video", "video/mp4");
    ASSERT_TRUE(sent);
    ASSERT_EQ(sent->status, 200) << sent->body;
    // The rule is set after the PUT has succeeded, so it affects the registration. The
    // registration itself still succeeds and the asset fails only once processing ends.
    script({{"outcome", "failedSpecCheck"}});
    auto registered = register_asset({{"url", url},
                                      {"name", "clip.mp4"},
                                      {"assetType", "VIDEO"},
                                      {"assetSubTypeList", {"BACKGROUND_VIDEO"}}});
    ASSERT_TRUE(registered);
    ASSERT_EQ(registered->status, 200) << registered->body;
    const std::string id = body_of(registered)["assetId"];
    EXPECT_EQ(asset(id)["status"], "PROCESSING");

    advance_clock(k_asset_processing_ms + 1000);
    Json failed = asset(id);
    EXPECT_EQ(failed["status"], "FAILED");
    EXPECT_EQ(failed["assetVersionList"][0]["assetStatus"], "FAILED");
    // The failed version lists one spec check, naming SPONSORED_BRANDS.
    EXPECT_EQ(failed["assetVersionList"][0]["failedSpecChecks"],
              (Json::array({{{"specProgramName", "SPONSORED_BRANDS"}}})));
}

TEST_F(Uploads, RegistrationChecksEveryField) {
    std::string url = upload_url("pillow.png", "image/png");
    ASSERT_EQ(put(url, small_png(), "image/png")->status, 200);
    // This address is issued for acct-0002, so registering it under acct-0001 must be refused for
    // belonging to another account.
    std::string elsewhere = upload_url("other.png", "image/png", "acct-0002");
    struct Case {
        Json fields;
        const char* message;
    };
    const Case cases[] = {
        {{{"url", url}, {"name", ""}}, "name is required"},
        {{{"url", nullptr}}, "url is required"},
        {{{"url", url}, {"assetType", "GIF"}}, "assetType must be IMAGE or VIDEO"},
        {{{"url", url}, {"assetSubTypeList", Json::array()}},
         "assetSubTypeList must list at least one of PRODUCT_IMAGE, LOGO, LIFESTYLE_IMAGE or "
         "OTHER_IMAGE"},
        {{{"url", url}, {"assetSubTypeList", {"BACKGROUND_VIDEO"}}},
         "assetSubTypeList of an image may only hold PRODUCT_IMAGE, LOGO, LIFESTYLE_IMAGE or "
         "OTHER_IMAGE"},
        {{{"url", url}, {"assetSubTypeList", {"LOGO", "LOGO"}}},
         "assetSubTypeList lists LOGO twice"},
        {{{"url", url}, {"brandEntityId", "ENTITYNOTOURS"}},
         "brandEntityId ENTITYNOTOURS is not a brand of this account"},
        {{{"url", "https://example.com/a.png"}},
         "url is not an upload address issued by the asset library"},
        {{{"url", elsewhere}}, "url is not an upload address issued for this account"},
        {{{"url", url}, {"assetType", "VIDEO"}, {"assetSubTypeList", {"BACKGROUND_VIDEO"}}},
         "assetType VIDEO does not match the uploaded file (image/png)"},
    };
    for (const auto& c : cases) {
        auto r = register_asset(c.fields);
        ASSERT_TRUE(r);
        EXPECT_EQ(r->status, 400) << c.fields.dump();
        EXPECT_EQ(message_of(r), c.message) << c.fields.dump();
    }
    // None of the refusals used up the upload.
    auto r = register_asset({{"url", url}});
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 200) << r->body;
}

TEST_F(Uploads, TheListenerRefusesWhatDoesNotFitTheAddress) {
    std::string url = upload_url("pillow.png", "image/png");
    struct Case {
        std::string path;
        std::string body;
        std::string type;
        int status;
        std::string message;
    };
    // The cases are a type that differs from the issued one, one byte over the limit, an empty
    // body, and a well-formed token that was never issued.
    const Case cases[] = {
        {url, "x", "image/jpeg", 400,
         "Content-Type must be image/png, the type this upload address was issued for"},
        {url, std::string(k_test_limit + 1, 'x'), "image/png", 413,
         "the file is larger than the upload limit"},
        {url, "", "image/png", 400, "the uploaded file is empty"},
        {"/upload/0123456789abcdef0123456789abcdef", "x", "image/png", 404,
         "no upload address 0123456789abcdef0123456789abcdef"},
    };
    for (const auto& c : cases) {
        auto r = put(c.path, c.body, c.type);
        ASSERT_TRUE(r) << c.message;
        EXPECT_EQ(r->status, c.status) << c.message;
        EXPECT_EQ(message_of(r), c.message);
    }
    // The refused attempts left the address open; a type with parameters still matches.
    auto r = put(url, std::string(k_test_limit, 'x'), "image/png; charset=binary");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 200) << r->body;
}

TEST_F(Uploads, APageOfTheAppMayPutAcrossOrigins) {
    std::string url = upload_url("pillow.png", "image/png");
    // These headers make up a browser preflight asking to PUT with a content-type header from the
    // app's origin.
    httplib::Headers preflight{{"Origin", k_ui_origin},
                               {"Access-Control-Request-Method", "PUT"},
                               {"Access-Control-Request-Headers", "content-type"}};
    auto options = storage()->Options(path_of(url), preflight);
    ASSERT_TRUE(options);
    // A preflight gets 204 with the allowed origin and methods, and no body.
    EXPECT_EQ(options->status, 204);
    EXPECT_EQ(options->get_header_value("Access-Control-Allow-Origin"), k_ui_origin);
    EXPECT_NE(options->get_header_value("Access-Control-Allow-Methods").find("PUT"),
              std::string::npos);

    // A request from an origin other than the app's gets 403.
    auto foreign = put(url, "x", "image/png", {{"Origin", "https://elsewhere.example"}});
    ASSERT_TRUE(foreign);
    EXPECT_EQ(foreign->status, 403);

    auto sent = put(url, small_png(), "image/png", {{"Origin", k_ui_origin}});
    ASSERT_TRUE(sent);
    EXPECT_EQ(sent->status, 200) << sent->body;
    EXPECT_EQ(sent->get_header_value("Access-Control-Allow-Origin"), k_ui_origin);
    // Refusals carry CORS too, so the page can read their status.
    auto refused = put(url, small_png(), "image/png", {{"Origin", k_ui_origin}});
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->status, 409);
    EXPECT_EQ(refused->get_header_value("Access-Control-Allow-Origin"), k_ui_origin);
}

TEST_F(Uploads, ScriptedUploadsAreRefusedOrHeld) {
    std::string url = upload_url("pillow.png", "image/png");
    script({{"outcome", "forbidden"}});
    auto refused = put(url, small_png(), "image/png");
    ASSERT_TRUE(refused);
    // The forbidden rule gives 403 once, and the next PUT to the same address succeeds.
    EXPECT_EQ(refused->status, 403);
    // The refusal was used up and stored nothing.
    auto sent = put(url, small_png(), "image/png");
    ASSERT_TRUE(sent);
    EXPECT_EQ(sent->status, 200) << sent->body;

    // A held upload gets no answer while it is held: the client gives up and nothing is stored.
    std::string held_url = upload_url("held.png", "image/png");
    script({{"outcome", "stall"}});
    auto c = storage();
    // The one-second read timeout ends the client's wait, so the Result is empty rather than
    // holding a status.
    c->set_read_timeout(1);
    auto held = c->Put(path_of(held_url), small_png(), "image/png");
    EXPECT_FALSE(held);
    auto nothing = storage()->Get(path_of(held_url));
    ASSERT_TRUE(nothing);
    // The held upload stored nothing, so a GET of its address gives 404.
    EXPECT_EQ(nothing->status, 404);

    // A stall of a few seconds answers afterwards as usual.
    std::string later_url = upload_url("later.png", "image/png");
    // A one-second stall is shorter than the client's 10-second read timeout, so the answer still
    // arrives.
    script({{"outcome", "stall"}, {"stallSeconds", 1}});
    auto later = put(later_url, small_png(), "image/png");
    ASSERT_TRUE(later);
    EXPECT_EQ(later->status, 200) << later->body;

    auto bad = control("/uploads/outcomes", {{"outcome", "explode"}});
    ASSERT_TRUE(bad);
    // An unknown outcome gives 422, and the message lists the three outcomes the rule accepts.
    EXPECT_EQ(bad->status, 422);
    EXPECT_EQ(message_of(bad), "outcome must be forbidden, stall or failedSpecCheck");
}

}  // namespace
}  // namespace sandbox::testing
