/*
 * Serves a fixed set of web pages in English and Spanish. The HTML of each page is put together
 * once, when its route is installed, and the handler keeps the finished string, so a request
 * involves no further work. Both tables use the same paths without a language prefix; install adds
 * the prefix for Spanish.
 */
#include "site_routes.h"

#include <string>

namespace zemora::devbackend {

namespace {

// Title and body go into the HTML as they stand, without escaping, so they must already be valid
// markup.
struct Page {
    const char* path;
    const char* title;
    const char* body;
};

// The top-up page reads the fragment in the browser: the fragment never reaches a server.
constexpr const char* kShowAccount =
    "<p id=\"account\"></p><script>const m=/account=(\\d+)/.exec(location.hash);"
    "document.getElementById('account').textContent=m?'%s '+m[1]:'%s';</script>";

const Page kEnglish[] = {
    {"/", "Zemora VPN", "<p>The stand-in of the Zemora VPN website.</p>"},
    {"/topup", "Top up",
     "<p>A real site takes a payment here. On the stand-in, redeem a prepaid code in the app "
     "instead.</p>"},
    {"/terms", "Terms of service", "<p>The stand-in's terms of service: there are none.</p>"},
    {"/privacy", "Privacy policy", "<p>The stand-in keeps nothing once it stops.</p>"},
};

const Page kSpanish[] = {
    {"/", "Zemora VPN", "<p>El sustituto del sitio web de Zemora VPN.</p>"},
    {"/topup", "Recargar",
     "<p>Un sitio real cobra aquí. En el sustituto, canjea un código prepagado en la app.</p>"},
    {"/terms", "Términos de servicio", "<p>Los términos del sustituto: no hay ninguno.</p>"},
    {"/privacy", "Política de privacidad", "<p>El sustituto no guarda nada al detenerse.</p>"},
};

// The second search starts from the beginning again and finds the second mark only because the
// first is gone, so `first` must not contain "%s" itself. The text needs two marks: with one
// missing, replace would throw std::out_of_range.
std::string replaceMarks(std::string text, const char* first, const char* second) {
    text.replace(text.find("%s"), 2, first);
    text.replace(text.find("%s"), 2, second);
    return text;
}

std::string html(const Page& page, bool spanish) {
    std::string body = page.body;
    // Compares the path without its prefix, so one test covers both languages.
    if (std::string(page.path) == "/topup") {
        body += spanish ? replaceMarks(kShowAccount, "Cuenta", "Sin número de cuenta")
                        : replaceMarks(kShowAccount, "Account", "No account number");
    }
    return std::string("<!doctype html><html lang=\"") + (spanish ? "es" : "en") +
           "\"><head><meta charset=\"utf-8\"><title>" + page.title + "</title></head><body><h1>" +
           page.title + "</h1>" + body + "</body></html>";
}

void install(Router& router, const Page& page, bool spanish) {
    // For "/" the character at index 1 is the terminating null, so the Spanish home page becomes
    // "/es" rather than "/es/"; "/terms" becomes "/es/terms".
    const std::string path =
        spanish ? (std::string("/es") + (page.path[1] ? page.path : "")) : std::string(page.path);
    const std::string content = html(page, spanish);
    // Captured by value, since the local string is gone long before a request arrives.
    router.get(path, [content](const httplib::Request&, httplib::Response& res) {
        res.status = 200;
        res.set_content(content, "text/html; charset=utf-8");
    });
}

}  // namespace

void installSiteRoutes(Router& router) {
    for (const Page& page : kEnglish) {
        install(router, page, false);
    }
    for (const Page& page : kSpanish) {
        install(router, page, true);
    }
}

}  // namespace zemora::devbackend
