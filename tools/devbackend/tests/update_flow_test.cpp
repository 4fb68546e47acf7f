// App updates: the check, publication, and the installer download with its digest.

#include <openssl/sha.h>

#include <chrono>
#include <cstdio>

#include "backend_test.h"

namespace zemora::devbackend::testing {
namespace {

// Hashes the bytes the test holds with OpenSSL, so that the digest the server advertises is
// checked against a calculation made on the client's side.
std::string digestOf(const std::string& bytes) {
    unsigned char digest[SHA256_DIGEST_LENGTH];
    SHA256(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), digest);
    std::string hex;
    // Two digits and the terminating zero that snprintf writes.
    char pair[3];
    for (unsigned char byte : digest) {
        // The padding matters: the byte 0x0a must give "0a", since a bare "a" would shorten the
        // text and shift every digit after it.
        std::snprintf(pair, sizeof pair, "%02x", byte);
        hex += pair;
    }
    return hex;
}

const char* const kLatest = "/api/app/latest?platform=windows&arch=x86_64";

using UpdateFlow = BackendTest;

TEST_F(UpdateFlow, NothingPublishedAnswers404) {
    auto reply = get(kLatest);

    EXPECT_EQ(reply.status, 404);
}

TEST_F(UpdateFlow, PublishedUpdateIsOfferedWithTheDigestOfItsDownload) {
    // Only version and build are given, so the checks below also fix the defaults: a size of 1 MiB
    // and a minimum supported build of 1.
    auto published = post("/test/publish-update", {{"version", "1.0.4"}, {"build", 8}});
    ASSERT_EQ(published.status, 200) << published.text;

    auto latest = get(kLatest);

    ASSERT_EQ(latest.status, 200) << latest.text;
    EXPECT_EQ(latest.json["version"], "1.0.4");
    EXPECT_EQ(latest.json["buildNumber"], 8);
    EXPECT_EQ(latest.json["minSupportedBuild"], 1);
    EXPECT_TRUE(latest.json["zsyncPath"].is_null());
    EXPECT_EQ(latest.json["sizeBytes"], 1024 * 1024);
    std::string path = latest.json["apkPath"];
    // apkPath must be a path on this same server, because it is handed straight to get().
    ASSERT_EQ(path.rfind("/downloads/", 0), 0u) << path;

    auto download = get(path);

    ASSERT_EQ(download.status, 200);
    EXPECT_EQ(download.text.size(), 1024u * 1024u);
    EXPECT_EQ(download.header("Content-Length"), std::to_string(1024 * 1024));
    // The digest is taken over the bytes that arrived, which ties the offer, the file and the
    // transfer together.
    EXPECT_EQ(digestOf(download.text), latest.json["sha256"]);
}

TEST_F(UpdateFlow, ChunkedDownloadLeavesTheSizeUnsaidButHasTheSameBytes) {
    // The answer to a publication already carries the path and the digest, so the offer need not
    // be fetched separately.
    auto latest =
        post("/test/publish-update", {{"version", "1.0.4"}, {"build", 8}, {"sizeBytes", 300000}});
    std::string path = latest.json["apkPath"];

    // The form is chosen here by the request. A publication with "chunked" set puts the same
    // parameter into apkPath itself.
    auto chunked = get(path + "?chunked=1");

    ASSERT_EQ(chunked.status, 200);
    // HTTP does not allow a Content-Length beside chunked encoding, so the client learns where the
    // file ends only from the closing chunk.
    EXPECT_EQ(chunked.header("Content-Length"), "");
    EXPECT_EQ(chunked.header("Transfer-Encoding"), "chunked");
    EXPECT_EQ(chunked.text.size(), 300000u);
    EXPECT_EQ(digestOf(chunked.text), latest.json["sha256"]);
}

// A paced download takes about the published time, in both forms, with the same bytes.
class PacedDownloadTest : public BackendTest, public ::testing::WithParamInterface<bool> {};

TEST_P(PacedDownloadTest, TakesThePublishedTimeAndKeepsItsBytes) {
    // 300000 bytes make four full pieces of 65536 and a last one of 37856, and 600 ms shared among
    // five pieces gives the 120 ms used below.
    auto latest = post("/test/publish-update", {{"version", "1.0.4"},
                                                {"build", 8},
                                                {"sizeBytes", 300000},
                                                {"downloadMs", 600},
                                                {"chunked", GetParam()}});
    ASSERT_EQ(latest.status, 200) << latest.text;
    const auto started = std::chrono::steady_clock::now();

    auto download = get(latest.json["apkPath"].get<std::string>());

    // Read before the digest is calculated, so that hashing does not count towards the download
    // time.
    const auto took = std::chrono::steady_clock::now() - started;
    ASSERT_EQ(download.status, 200);
    EXPECT_EQ(digestOf(download.text), latest.json["sha256"]);
    // Five pieces of 64 KiB, 120 ms before each: no quicker than that; the upper bound only
    // tells a pause per byte from a pause per piece.
    EXPECT_GE(took, std::chrono::milliseconds(590));
    EXPECT_LT(took, std::chrono::seconds(10));
}

INSTANTIATE_TEST_SUITE_P(Forms, PacedDownloadTest, ::testing::Values(false, true),
                         [](const auto& row) { return row.param ? "chunked" : "withLength"; });

class UpdateSizeTest : public BackendTest, public ::testing::WithParamInterface<long long> {};

TEST_P(UpdateSizeTest, DownloadHasTheAskedSizeAndTheAdvertisedDigest) {
    auto latest = post("/test/publish-update",
                       {{"version", "2.0.0"}, {"build", 20}, {"sizeBytes", GetParam()}});
    ASSERT_EQ(latest.status, 200) << latest.text;

    auto download = get(latest.json["apkPath"].get<std::string>());

    ASSERT_EQ(download.status, 200);
    EXPECT_EQ(download.header("Content-Length"), std::to_string(GetParam()));
    EXPECT_EQ(static_cast<long long>(download.text.size()), GetParam());
    // Holds for size 0 as well: an empty file is still published, served with 200 and given a
    // digest.
    EXPECT_EQ(digestOf(download.text), latest.json["sha256"]);
    EXPECT_EQ(latest.json["sizeBytes"], GetParam());
}

// The sizes sit around the 64 KiB piece: nothing, one byte, exactly one piece, one byte into a
// second, and 5000000 bytes, which is 76 full pieces and a remainder.
INSTANTIATE_TEST_SUITE_P(Sizes, UpdateSizeTest, ::testing::Values(0, 1, 65536, 65537, 5000000));

// A request that names no platform is refused like one for another platform, while leaving out the
// architecture does no harm.
TEST_F(UpdateFlow, UpdateIsOnlyForItsPlatform) {
    post("/test/publish-update", {{"version", "1.0.4"}, {"build", 8}});

    EXPECT_EQ(get("/api/app/latest?platform=android").status, 404);
    EXPECT_EQ(get("/api/app/latest").status, 404);
    EXPECT_EQ(get("/api/app/latest?platform=windows").status, 200);
}

// Only one publication exists at a time. The second takes over the offer, and the first one's file
// disappears with it, so a client holding the old path gets 404.
TEST_F(UpdateFlow, RepublishingReplacesTheOfferAndTheFile) {
    auto first = post("/test/publish-update", {{"version", "1.0.4"}, {"build", 8}});
    auto second = post("/test/publish-update",
                       {{"version", "1.0.5"}, {"build", 9}, {"minSupportedBuild", 9}});

    auto latest = get(kLatest);

    EXPECT_EQ(latest.json["buildNumber"], 9);
    EXPECT_EQ(latest.json["minSupportedBuild"], 9);
    // The two publications differ in version and build but not in size, so the generated bytes
    // must depend on more than the size.
    EXPECT_NE(first.json["sha256"], second.json["sha256"]);
    EXPECT_EQ(get(first.json["apkPath"].get<std::string>()).status, 404);
    EXPECT_EQ(get(second.json["apkPath"].get<std::string>()).status, 200);
}

TEST_F(UpdateFlow, WithdrawnUpdateAnswers404Again) {
    post("/test/publish-update", {{"version", "1.0.4"}, {"build", 8}});

    EXPECT_EQ(post("/test/withdraw-update", nlohmann::json::object()).status, 200);

    EXPECT_EQ(get(kLatest).status, 404);
}

TEST_F(UpdateFlow, UnknownDownloadAnswers404) {
    // The name has the form of a real installer, but nothing with that version and build has been
    // published.
    EXPECT_EQ(get("/downloads/zemora-setup-9.9.9-99.exe").status, 404);
}

TEST_F(UpdateFlow, GivenContentIsServedWithItsOwnDigest) {
    const std::string script = "#!/bin/sh\nexit 7\n";
    // Both a size and content are given, and the content wins: sizeBytes comes back as the
    // script's 17 bytes and not as 4096.
    auto latest =
        post("/test/publish-update",
             {{"version", "1.0.4"}, {"build", 8}, {"sizeBytes", 4096}, {"content", script}});
    ASSERT_EQ(latest.status, 200) << latest.text;

    auto download = get(latest.json["apkPath"].get<std::string>());

    EXPECT_EQ(download.text, script);
    EXPECT_EQ(latest.json["sizeBytes"], script.size());
    EXPECT_EQ(latest.json["sha256"], digestOf(script));
}

TEST_F(UpdateFlow, AnnouncedDigestReplacesTheRealOneButNotTheFile) {
    // Needs the round brackets: with braces this would be a string of two characters. 64
    // characters is the length of a real digest in hex.
    const std::string wrong(64, 'a');
    // Published first to learn the true digest. The same version and build are then published
    // again and must produce the same bytes, so this value still describes the file when the
    // second offer announces another.
    auto latest = post("/test/publish-update", {{"version", "1.0.4"}, {"build", 8}});
    auto announced =
        post("/test/publish-update", {{"version", "1.0.4"}, {"build", 8}, {"sha256", wrong}});
    ASSERT_EQ(announced.status, 200) << announced.text;

    EXPECT_EQ(get(kLatest).json["sha256"], wrong);
    EXPECT_EQ(digestOf(get(announced.json["apkPath"].get<std::string>()).text),
              latest.json["sha256"]);
}

TEST_F(UpdateFlow, ChunkedPublicationPointsAtTheDownloadWithoutALength) {
    auto latest =
        post("/test/publish-update",
             {{"version", "1.0.4"}, {"build", 8}, {"sizeBytes", 200000}, {"chunked", true}});
    ASSERT_EQ(latest.status, 200) << latest.text;
    std::string path = latest.json["apkPath"];
    // The parameter is part of the advertised path, so a client that simply follows it gets the
    // chunked form. The file name is built from the version and the build.
    ASSERT_EQ(path, "/downloads/zemora-setup-1.0.4-8.exe?chunked=1");

    auto download = get(path);

    EXPECT_EQ(download.header("Content-Length"), "");
    EXPECT_EQ(digestOf(download.text), latest.json["sha256"]);
}

// Kept as text so that the table can hold a body that is cut off in the middle.
struct BadPublication {
    std::string name;
    std::string body;
};

class BadPublicationTest : public BackendTest,
                           public ::testing::WithParamInterface<BadPublication> {};

TEST_P(BadPublicationTest, IsRefusedAndPublishesNothing) {
    auto reply = postRaw("/test/publish-update", GetParam().body);

    EXPECT_EQ(reply.status, 400) << reply.text;
    // A refused publication must leave the server as it started, with nothing on offer.
    EXPECT_EQ(get(kLatest).status, 404);
}

// The version becomes part of the file name and of the download path, so one with a slash is
// refused. The other rows spoil a single field each by leaving it out, giving it the wrong type or
// taking it out of range, and the last body is not JSON.
INSTANTIATE_TEST_SUITE_P(
    Bodies, BadPublicationTest,
    ::testing::Values(
        BadPublication{"noVersion", R"({"build":8})"},
        BadPublication{"noBuild", R"({"version":"1.0.4"})"},
        BadPublication{"zeroBuild", R"({"version":"1.0.4","build":0})"},
        BadPublication{"textBuild", R"({"version":"1.0.4","build":"8"})"},
        BadPublication{"slashInVersion", R"({"version":"../x","build":8})"},
        BadPublication{"negativeSize", R"({"version":"1","build":8,"sizeBytes":-1})"},
        BadPublication{"hugeSize", R"({"version":"1","build":8,"sizeBytes":100000000000})"},
        BadPublication{"textChunked", R"({"version":"1","build":8,"chunked":"yes"})"},
        BadPublication{"numberContent", R"({"version":"1","build":8,"content":12})"},
        BadPublication{"numberDigest", R"({"version":"1","build":8,"sha256":1})"},
        BadPublication{"negativeDownloadTime", R"({"version":"1","build":8,"downloadMs":-1})"},
        BadPublication{"longDownloadTime", R"({"version":"1","build":8,"downloadMs":60001})"},
        BadPublication{"malformed", R"({"version":)"}),
    [](const auto& row) { return row.param.name; });

// Hands the update to the server as start options, so the tests have an offer without posting a
// publication.
class UpdateFromCommandLine : public BackendTest {
protected:
    UpdateFromCommandLine()
        : BackendTest({"--update-version", "1.0.4", "--update-build", "8", "--update-min-build",
                       "5", "--update-size", "4096"}) {}
};

TEST_F(UpdateFromCommandLine, IsPublishedAtStartAndAgainAfterAReset) {
    auto atStart = get(kLatest);
    ASSERT_EQ(atStart.status, 200) << atStart.text;
    EXPECT_EQ(atStart.json["minSupportedBuild"], 5);
    EXPECT_EQ(atStart.json["sizeBytes"], 4096);
    // Withdrawn before the reset, so that an offer found afterwards can only have come from the
    // reset and not have been left over.
    post("/test/withdraw-update", nlohmann::json::object());

    post("/test/reset", nlohmann::json::object());

    auto afterReset = get(kLatest);
    EXPECT_EQ(afterReset.status, 200);
    // Equal digests mean that the reset builds the file again with the same bytes from the same
    // options. The last check downloads it to confirm this.
    EXPECT_EQ(afterReset.json["sha256"], atStart.json["sha256"]);
    EXPECT_EQ(digestOf(get(afterReset.json["apkPath"].get<std::string>()).text),
              atStart.json["sha256"]);
}

}  // namespace
}  // namespace zemora::devbackend::testing
