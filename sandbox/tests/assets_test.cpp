// The asset library over HTTP: the local creative records (list, edit, delete), the platform
// assets of an account in pages, one asset with its versions, a brand's logos, and who may do
// what.
#include <functional>
#include <set>

#include "support.hpp"

namespace sandbox::testing {
namespace {

// Fixture for the asset tests: it runs ServiceTest's own setup first, then signs in as operator,
// and every helper below sends that operator token on a path under /api/v1.
class Assets : public ServiceTest {
  protected:
    void SetUp() override {
        ServiceTest::SetUp();
        // The operator token is the one that may edit and delete. EachActionNeedsItsPermission
        // shows the analyst token getting 403 on the same calls.
        m_token = token_for("operator");
    }

    httplib::Result get(const std::string& path) const {
        return client().Get("/api/v1" + path, bearer(m_token));
    }

    // Returns the parsed body of a reply and records a non-fatal failure unless the reply arrived
    // with status 200. EXPECT is used rather than ASSERT because ASSERT cannot return from a
    // function that yields a value.
    Json ok(const httplib::Result& r) const {
        EXPECT_TRUE(r);
        // Stop before reading r->status, because dereferencing a Result that holds no response is
        // not allowed. The caller gets a null Json and its own checks then fail.
        if (!r) return Json();
        EXPECT_EQ(r->status, 200) << r->body;
        return body_of(r);
    }

    // The body is sent as dumped JSON text, so a C++ nullptr in it reaches the server as JSON
    // null, which the edit tests use to clear a field.
    httplib::Result patch(const std::string& id, const Json& body) const {
        return client().Patch("/api/v1/ads/creatives/" + id, bearer(m_token), body.dump(),
                              "application/json");
    }

    Json local(const std::string& account = "acct-0001") const {
        return ok(get("/ads/creatives?accountId=" + account));
    }

    // The first local record of the account for which `pick` holds.
    Json local_where(const std::function<bool(const Json&)>& pick) const {
        // Scans the records in list order and returns the first match. When nothing matches, it
        // records a failure and returns an empty object, so the test carries on.
        for (const auto& record : local())
            if (pick(record)) return record;
        ADD_FAILURE() << "no seeded local creative fits";
        return Json::object();
    }

    // Every page of the account's platform assets, following nextToken.
    std::vector<Json> pages(const std::string& account = "acct-0001") const {
        // Collects each page of 100 assets, passing the previous page's nextToken back as the
        // cursor.
        std::vector<Json> out;
        std::string cursor;
        // The guard caps the walk at 10 requests, so a reply that always carries nextToken cannot
        // loop forever. At 100 per page, that covers at most 1000 assets.
        for (int guard = 0; guard < 10; ++guard) {
            std::string path = "/ads/creatives/assets?accountId=" + account + "&pageSize=100";
            // The first request goes without a cursor and starts at the beginning of the list.
            if (!cursor.empty()) path += "&cursor=" + cursor;
            Json page = ok(get(path));
            out.push_back(page);
            // A page without nextToken is the last one.
            // PlatformAssetsComeInPagesChainedByNextToken also checks that the final page lacks
            // it.
            if (!page.contains("nextToken")) break;
            cursor = page["nextToken"].get<std::string>();
        }
        return out;
    }

    std::string m_token;
};

// The seeded records of acct-0001 must include every creative kind and every approval state. At
// least two must be linked to a platform creative, and each rejected one must carry a reason text.
TEST_F(Assets, SeededLocalCreativesCoverEveryKindAndReviewState) {
    Json records = local();
    std::set<std::string> kinds, states;
    int linked = 0;
    for (const auto& r : records) {
        kinds.insert(r["creativeKind"].get<std::string>());
        states.insert(r["approvalStatus"].get<std::string>());
        // A record counts as linked when its platform creative ID is not null.
        // OnlyUnpublishedRecordsCanBeDeleted needs such a record to exist.
        if (!r["amazonCreativeId"].is_null()) ++linked;
        EXPECT_EQ(r["accountId"], "acct-0001");
        if (r["approvalStatus"] == "rejected") {
            EXPECT_TRUE(r["rejectionReason"].is_string());
        }
    }
    EXPECT_EQ(kinds,
              (std::set<std::string>{"image", "video", "hsa_headline", "hsa_video", "sd_image"}));
    EXPECT_EQ(states, (std::set<std::string>{"approved", "pending", "rejected", "draft"}));
    EXPECT_GE(linked, 2);
    // Another account has records of its own.
    EXPECT_NE(local("acct-0002")[0]["id"], records[0]["id"]);

    // Without accountId the list is refused with 400, rather than listing every account.
    auto missing = get("/ads/creatives");
    ASSERT_TRUE(missing);
    EXPECT_EQ(missing->status, 400);
    EXPECT_EQ(message_of(missing), "accountId is required");
}

TEST_F(Assets, AnEditChangesOnlyTheFieldsSent) {
    // The edit starts from an hsa_video record, so the change to video is a real change of kind.
    Json draft = local_where([](const Json& r) { return r["creativeKind"] == "hsa_video"; });
    const std::string id = draft["id"];
    // One edit mixes a changed kind, an integer, a fractional number and a null. The null clears
    // thumbnailUrl.
    Json changed = ok(patch(id, {{"creativeKind", "video"},
                                 {"widthPx", 1280},
                                 {"durationSeconds", 12.5},
                                 {"thumbnailUrl", nullptr}}));
    EXPECT_EQ(changed["creativeKind"], "video");
    EXPECT_EQ(changed["widthPx"], 1280);
    EXPECT_EQ(changed["durationSeconds"], 12.5);
    EXPECT_TRUE(changed["thumbnailUrl"].is_null());
    // Fields left out of the body keep their earlier values. heightPx and approvalStatus are
    // compared with the record as it was before the edit.
    EXPECT_EQ(changed["heightPx"], draft["heightPx"]);
    EXPECT_EQ(changed["approvalStatus"], draft["approvalStatus"]);

    // The list reads back what was stored.
    Json again = local_where([&](const Json& r) { return r["id"] == id; });
    // Whole-object equality means the PATCH reply and the stored list entry match field for field.
    EXPECT_EQ(again, changed);

    // An emptied text and an emptied number are both cleared.
    Json cleared = ok(patch(id, {{"creativeKind", "video"}, {"s3Url", ""}, {"widthPx", nullptr}}));
    EXPECT_TRUE(cleared["s3Url"].is_null());
    EXPECT_TRUE(cleared["widthPx"].is_null());
}

TEST_F(Assets, AnEditWithBadValuesIsRefusedAndChangesNothing) {
    Json record = local()[0];
    const std::string id = record["id"];
    struct Case {
        Json body;
        const char* message;
    };
    // Each case is one body that must get exactly this 400 message, so any change to the server's
    // wording breaks this table. creativeKind is refused as null even though null clears the size
    // and text fields. widthPx 12.5 and heightPx "600" are refused as not whole numbers, and 3000
    // characters exceeds the 2048 limit.
    const Case cases[] = {
        {{{"creativeKind", "gif"}},
         "creativeKind must be one of image, video, hsa_headline, hsa_video, sd_image"},
        {{{"creativeKind", nullptr}},
         "creativeKind must be one of image, video, hsa_headline, hsa_video, sd_image"},
        {{{"widthPx", -1}}, "widthPx must be a whole number from 0 to 100000, or null"},
        {{{"heightPx", "600"}}, "heightPx must be a whole number from 0 to 100000, or null"},
        {{{"widthPx", 12.5}}, "widthPx must be a whole number from 0 to 100000, or null"},
        {{{"durationSeconds", -0.5}},
         "durationSeconds must be a number of seconds from 0 to 86400, or null"},
        {{{"s3Url", 42}}, "s3Url must be a text or null"},
        {{{"s3Url", std::string(3000, 'a')}}, "s3Url must be at most 2048 characters"},
        // A valid field before a bad one must not be stored either.
        {{{"creativeKind", "image"}, {"approvalStatus", "approved"}},
         "approvalStatus cannot be changed; send creativeKind, s3Url, thumbnailUrl, widthPx, "
         "heightPx or durationSeconds"},
        {Json::object(), "send at least one field to change"},
    };
    for (const auto& c : cases) {
        auto r = patch(id, c.body);
        ASSERT_TRUE(r);
        EXPECT_EQ(r->status, 400) << c.body.dump();
        EXPECT_EQ(message_of(r), c.message) << c.body.dump();
    }
    // A body that is not JSON at all is also refused with 400. Its message is not checked.
    auto not_json =
        client().Patch("/api/v1/ads/creatives/" + id, bearer(m_token), "{", "application/json");
    ASSERT_TRUE(not_json);
    EXPECT_EQ(not_json->status, 400);
    // After all the refusals, the record still equals the snapshot taken first. This shows that no
    // case stored its valid fields, for example creativeKind image next to approvalStatus.
    EXPECT_EQ(local_where([&](const Json& r) { return r["id"] == id; }), record);

    // An id the server does not know gets 404, and the message names that id.
    auto unknown = patch("crv-9999-01", {{"creativeKind", "image"}});
    ASSERT_TRUE(unknown);
    EXPECT_EQ(unknown->status, 404);
    EXPECT_EQ(message_of(unknown), "no local creative crv-9999-01");
}

TEST_F(Assets, OnlyUnpublishedRecordsCanBeDeleted) {
    // Published here means the record has a platform creative ID. Deleting such a record gets 409
    // Conflict, and the message is matched by substring only.
    Json linked = local_where([](const Json& r) { return !r["amazonCreativeId"].is_null(); });
    auto refused = client().Delete("/api/v1/ads/creatives/" + linked["id"].get<std::string>(),
                                   bearer(m_token));
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->status, 409);
    EXPECT_NE(message_of(refused).find("Published assets cannot be deleted here"),
              std::string::npos)
        << refused->body;

    // The draft must also be unlinked; a linked draft would take the 409 path instead.
    Json draft = local_where([](const Json& r) {
        return r["approvalStatus"] == "draft" && r["amazonCreativeId"].is_null();
    });
    const std::string id = draft["id"];
    auto deleted = client().Delete("/api/v1/ads/creatives/" + id, bearer(m_token));
    ASSERT_TRUE(deleted);
    EXPECT_EQ(deleted->status, 204) << deleted->body;
    // After the delete, the removed id is gone from the list and the linked record refused above
    // is unchanged.
    for (const auto& r : local()) {
        EXPECT_NE(r["id"], id);
        if (r["id"] == linked["id"]) {
            EXPECT_EQ(r, linked);
        }
    }
    // A second delete of the same id gets 404, not another 204.
    auto twice = client().Delete("/api/v1/ads/creatives/" + id, bearer(m_token));
    ASSERT_TRUE(twice);
    EXPECT_EQ(twice->status, 404);
}

TEST_F(Assets, PlatformAssetsComeInPagesChainedByNextToken) {
    auto all = pages();
    // Exactly two pages at pageSize 100 means the seeded list holds between 101 and 200 assets.
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0]["assets"].size(), 100u);
    EXPECT_FALSE(all[1]["assets"].empty());
    EXPECT_FALSE(all[1].contains("nextToken"));

    std::set<std::string> ids, types, statuses;
    for (const auto& page : all) {
        for (const auto& a : page["assets"]) {
            // insert().second is false for an id already seen, which would mean two pages overlap.
            EXPECT_TRUE(ids.insert(a["assetId"].get<std::string>()).second) << "twice: " << a;
            types.insert(a["assetType"].get<std::string>());
            statuses.insert(a["status"].get<std::string>());
            EXPECT_TRUE(a["storageLocationUrls"]["defaultUrl"].is_string()) << a;
            EXPECT_TRUE(a["fileMetadata"]["width"].is_number_integer()) << a;
            EXPECT_TRUE(a["fileMetadata"]["height"].is_number_integer()) << a;
            // Only videos must carry a duration; images are checked for width and height alone.
            if (a["assetType"] == "VIDEO") {
                EXPECT_TRUE(a["fileMetadata"]["duration"].is_number());
            }
            EXPECT_TRUE(a["lastUpdatedTime"].is_string());
            EXPECT_TRUE(a["name"].is_string());
        }
    }
    EXPECT_EQ(types, (std::set<std::string>{"IMAGE", "VIDEO"}));
    EXPECT_EQ(statuses, (std::set<std::string>{"ACTIVE", "PROCESSING", "INACTIVE"}));
    // A smaller page size gives the same assets in the same order.
    Json small = ok(get("/ads/creatives/assets?accountId=acct-0001&pageSize=7"));
    // With pageSize 7, item 6 matches item 6 of the 100-item page, and the next page starts at
    // item 7. So a cursor continues right after the last item returned, whatever the page size.
    ASSERT_EQ(small["assets"].size(), 7u);
    EXPECT_EQ(small["assets"][6], all[0]["assets"][6]);
    Json next = ok(get("/ads/creatives/assets?accountId=acct-0001&pageSize=7&cursor=" +
                       small["nextToken"].get<std::string>()));
    EXPECT_EQ(next["assets"][0], all[0]["assets"][7]);
}

TEST_F(Assets, BadPageRequestsAreRefused) {
    struct Case {
        const char* query;
        int status;
        const char* message;
    };
    // A token from another list is refused with the same message as one that is not a token at
    // all. pageSize 0 and 101 are the nearest values outside 1 to 100. A missing accountId gets
    // 400, while an unknown account gets 404.
    const Case cases[] = {
        {"accountId=acct-0001&cursor=not-a-token", 400,
         "cursor is not a page token of this asset list"},
        // A well-formed token of another list.
        {"accountId=acct-0001&cursor=YWZ0ZXI6MTI", 400,
         "cursor is not a page token of this asset list"},
        {"accountId=acct-0001&pageSize=0", 400, "pageSize must be a whole number from 1 to 100"},
        {"accountId=acct-0001&pageSize=101", 400, "pageSize must be a whole number from 1 to 100"},
        {"pageSize=10", 400, "accountId is required"},
        {"accountId=acct-9999", 404, "no ad account acct-9999"},
    };
    for (const auto& c : cases) {
        auto r = get(std::string("/ads/creatives/assets?") + c.query);
        ASSERT_TRUE(r);
        EXPECT_EQ(r->status, c.status) << c.query;
        EXPECT_EQ(message_of(r), c.message) << c.query;
    }
}

TEST_F(Assets, OneAssetListsItsVersions) {
    // The first asset of the first page is used as the known asset to look up.
    Json first = pages()[0]["assets"][0];
    const std::string id = first["assetId"];
    Json asset = ok(get("/ads/creatives/assets/" + id + "?accountId=acct-0001"));
    EXPECT_EQ(asset["assetId"], id);
    ASSERT_EQ(asset["assetVersionList"].size(), 1u);
    Json version = asset["assetVersionList"][0];
    // The single version carries the list entry's versionId and status. failedSpecChecks must be
    // an empty array, not absent.
    EXPECT_EQ(version["assetIdentifier"]["version"], first["versionId"]);
    EXPECT_EQ(version["assetStatus"], first["status"]);
    EXPECT_EQ(version["failedSpecChecks"], Json::array());

    // An asset of one account is not found through another.
    auto elsewhere = get("/ads/creatives/assets/" + id + "?accountId=acct-0002");
    // The same asset id under acct-0002 gets 404, so asset lookup is scoped to the account in the
    // query.
    ASSERT_TRUE(elsewhere);
    EXPECT_EQ(elsewhere->status, 404);
    EXPECT_EQ(message_of(elsewhere), "no asset " + id + " in this account");
}

TEST_F(Assets, ABrandListsItsLogos) {
    Json brands = ok(get("/ads/brands?accountId=acct-0001"));
    ASSERT_FALSE(brands.empty());
    const std::string brand = brands[0]["brandEntityId"];
    // The first brand has exactly two logos, and each is an available image whose name contains
    // "logo".
    Json logos = ok(get("/ads/creatives/assets/by-brand/" + brand + "?accountId=acct-0001"));
    ASSERT_EQ(logos.size(), 2u);
    for (const auto& logo : logos) {
        EXPECT_EQ(logo["type"], "IMAGE");
        EXPECT_EQ(logo["status"], "AVAILABLE");
        EXPECT_TRUE(logo["url"].is_string());
        EXPECT_NE(logo["name"].get<std::string>().find("logo"), std::string::npos);
    }
    // An unknown brand gets 200 with an empty array, not 404.
    EXPECT_EQ(ok(get("/ads/creatives/assets/by-brand/ENTITYUNKNOWN?accountId=acct-0001")),
              Json::array());

    // The pictures the listing points at are served.
    std::string url = logos[0]["url"];
    // The listed URL is absolute. Keeping it from /api/ onward lets the same test client fetch it.
    auto picture = client().Get(url.substr(url.find("/api/")));
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->status, 200);
    EXPECT_EQ(picture->get_header_value("Content-Type"), "image/png");
    // A PNG file begins with one byte followed by the letters PNG, so bytes 1 to 3 are compared.
    EXPECT_EQ(picture->body.substr(1, 3), "PNG");
}

TEST_F(Assets, EachActionNeedsItsPermission) {
    const std::string analyst = token_for("analyst");
    const std::string outsider = token_for("outsider");
    struct Case {
        const char* who;
        const char* method;
        const char* path;
        int status;
    };
    // The analyst may read both lists but is refused every change, the upload URL and
    // registration. The outsider is refused even the asset list.
    const Case cases[] = {
        {"analyst", "GET", "/ads/creatives?accountId=acct-0001", 200},
        {"analyst", "GET", "/ads/creatives/assets?accountId=acct-0001", 200},
        {"analyst", "PATCH", "/ads/creatives/crv-0001-01", 403},
        {"analyst", "DELETE", "/ads/creatives/crv-0001-04", 403},
        {"analyst", "GET",
         "/ads/creatives/media/upload-url?accountId=acct-0001&filename=a.png&contentType=image/png",
         403},
        {"analyst", "POST", "/ads/creatives/assets/register", 403},
        {"outsider", "GET", "/ads/creatives/assets?accountId=acct-0001", 403},
    };
    for (const auto& c : cases) {
        // Only two identities are used: any entry other than analyst runs with the outsider token.
        auto headers = bearer(std::string(c.who) == "analyst" ? analyst : outsider);
        std::string path = std::string("/api/v1") + c.path;
        std::string method = c.method;
        // Any method other than GET, PATCH or POST falls through to DELETE. PATCH sends a valid
        // body, so a 403 cannot come from body validation, which answers 400.
        auto r = method == "GET"     ? client().Get(path, headers)
                 : method == "PATCH" ? client().Patch(path, headers, R"({"creativeKind":"image"})",
                                                      "application/json")
                 : method == "POST"  ? client().Post(path, headers, "{}", "application/json")
                                     : client().Delete(path, headers);
        ASSERT_TRUE(r);
        EXPECT_EQ(r->status, c.status)
            << c.who << " " << c.method << " " << c.path << " " << r->body;
    }
}

}  // namespace
}  // namespace sandbox::testing
