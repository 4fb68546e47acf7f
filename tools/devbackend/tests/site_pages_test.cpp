// The website's stand-in pages the app opens: each answers as HTML in its language, and an
// address outside them is still the backend's 404.

#include <tuple>

#include "backend_test.h"

namespace zemora::devbackend::testing {
namespace {

using SitePages = BackendTest;

TEST_F(SitePages, EachPageAnswersInItsLanguage) {
    const std::tuple<const char*, const char*, const char*> pages[] = {
        {"/", "lang=\"en\"", "<h1>Zemora VPN</h1>"},
        {"/topup", "lang=\"en\"", "<h1>Top up</h1>"},
        {"/terms", "lang=\"en\"", "<h1>Terms of service</h1>"},
        {"/privacy", "lang=\"en\"", "<h1>Privacy policy</h1>"},
        {"/es", "lang=\"es\"", "<h1>Zemora VPN</h1>"},
        {"/es/topup", "lang=\"es\"", "<h1>Recargar</h1>"},
        {"/es/terms", "lang=\"es\"", "<h1>Términos de servicio</h1>"},
        {"/es/privacy", "lang=\"es\"", "<h1>Política de privacidad</h1>"},
    };
    for (const auto& [path, language, heading] : pages) {
        const Reply reply = get(path);
        EXPECT_EQ(reply.status, 200) << path;
        EXPECT_NE(reply.text.find(language), std::string::npos) << path << ": " << reply.text;
        EXPECT_NE(reply.text.find(heading), std::string::npos) << path << ": " << reply.text;
        const auto type = reply.headers.find("Content-Type");
        ASSERT_NE(type, reply.headers.end()) << path;
        EXPECT_EQ(type->second, "text/html; charset=utf-8") << path;
    }
}

TEST_F(SitePages, TheTopUpPageShowsTheNumberFromTheFragment) {
    // The fragment stays in the browser; the page's script reads it there.
    const Reply reply = get("/topup");
    EXPECT_NE(reply.text.find("location.hash"), std::string::npos) << reply.text;
    EXPECT_NE(reply.text.find("No account number"), std::string::npos) << reply.text;
    EXPECT_NE(get("/es/topup").text.find("Sin número de cuenta"), std::string::npos);
}

TEST_F(SitePages, OtherAddressesAreNotPages) {
    EXPECT_EQ(get("/es/nothing").status, 404);
    EXPECT_EQ(get("/topup/more").status, 404);
}

}  // namespace
}  // namespace zemora::devbackend::testing
