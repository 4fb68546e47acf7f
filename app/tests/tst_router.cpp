// The router: which locations the session's state allows, and how go, push, pop and the
// refresh on a new session state move the stack.

#include <QSignalSpy>
#include <QTest>

#include "router/app_router.h"
#include "router/page_stack_follower.h"
#include "router/recovery_code_args.h"
#include "router/route_rules.h"

// Tests routing in three layers: the redirect rules as plain functions, the router that applies
// them to a stack, and the follower that turns the router's moves into page changes. The router
// reads the session through a callback on a local variable, so a test changes that variable and
// then calls refresh() to make the router look again. The follower gathers what happens within one
// turn of the event loop and reports it afterwards, so its tests let the loop run before they
// count. The metatype declarations let these types serve as columns of the data tables.
Q_DECLARE_METATYPE(std::optional<QString>)
Q_DECLARE_METATYPE(PageStackFollower::Steps)

namespace {

// The state before the start-up check has ended, when it is not yet known whether someone is
// signed in.
SessionState checking() {
    return SessionState::start();
}

// Differs from plain signed out by the error text alone, so the rules have to look at that text
// before they send anyone to the welcome screen.
SessionState storageFailed() {
    SessionState state = SessionState::signedOut();
    state.storageError = QStringLiteral("org.freedesktop.Secret.Error.IsLocked");
    return state;
}

// Built on the signed-out state, so the check counts as ended and no storage error is set.
SessionState signedIn() {
    SessionState state = SessionState::signedOut();
    state.authenticated = true;
    state.accountNumber = QStringLiteral("1234567812345678");
    return state;
}

SessionState signedOut() {
    return SessionState::signedOut();
}

// Both calls build equal values, so a test can compare what the router hands back with a fresh
// copy.
RecoveryCodeArgs someCodeArgs() {
    return {QStringLiteral("me@example.org"), OtpStart{QStringLiteral("req-1"), 60}};
}

// Runs one router action: "go:/path", "push:/path", "pop", or "signIn" / "signOut" (the
// session publishes a new state, and the router looks at it again).
void act(AppRouter& router, SessionState& session, const QString& action) {
    // The variable is set before refresh(), because the router reads it during that call. It must
    // be the same object the router's callback captured, or the router would see no change.
    if (action == QLatin1String("signIn") || action == QLatin1String("signOut")) {
        session = action == QLatin1String("signIn") ? signedIn() : signedOut();
        router.refresh();
    } else if (action.startsWith(QLatin1String("go:"))) {
        // Cuts off the three characters of "go:", so "go:/reveal" leads to "/reveal"; "push:"
        // below takes five.
        router.go(action.mid(3));
    } else if (action.startsWith(QLatin1String("push:"))) {
        router.push(action.mid(5));
    } else if (action == QLatin1String("pop")) {
        router.pop();
    } else {
        // Marks the test as failed but returns from this helper alone; the caller's loop carries
        // on.
        QFAIL(qPrintable(QStringLiteral("no such action: ") + action));
    }
}

}  // namespace

// There is no shared fixture: each test that needs a router makes its own session first and the
// router after it, so the callback's reference stays valid as long as the router lives.
class RouterTest : public QObject {
    Q_OBJECT

private slots:
    void globalRedirect_data() {
        QTest::addColumn<SessionState>("session");
        QTest::addColumn<QString>("location");
        QTest::addColumn<std::optional<QString>>("expected");
        // An empty optional means no redirect, which is not the same as a redirect to the location
        // itself.
        const std::optional<QString> stay;
        // The column has the type std::optional<QString>, and a row's value must have exactly that
        // type, so the path is wrapped here.
        const auto to = [](const QString& path) { return std::optional<QString>(path); };

        // Until the check ends, every location but the splash leads back to it, whichever screen
        // was asked for.
        QTest::newRow("checking: splash stays") << checking() << "/" << stay;
        QTest::newRow("checking: devices go to splash") << checking() << "/app/devices" << to("/");
        QTest::newRow("checking: welcome goes to splash") << checking() << "/welcome" << to("/");
        QTest::newRow("checking: recovery goes to splash") << checking() << "/recovery" << to("/");
        // With the store unreadable the splash stays as well, and even the log-in screen is
        // closed.
        QTest::newRow("store failed: splash stays") << storageFailed() << "/" << stay;
        QTest::newRow("store failed: app goes to splash") << storageFailed() << "/app" << to("/");
        QTest::newRow("store failed: login goes to splash")
            << storageFailed() << "/login" << to("/");

        QTest::newRow("signed in: splash goes to app") << signedIn() << "/" << to("/app");
        QTest::newRow("signed in: welcome goes to app") << signedIn() << "/welcome" << to("/app");
        QTest::newRow("signed in: login goes to app") << signedIn() << "/login" << to("/app");
        // Unlike welcome and log-in, recovery stays open to someone signed in; backAction() and
        // pushAndPop() rely on that when they put it over the shell.
        QTest::newRow("signed in: recovery stays") << signedIn() << "/recovery" << stay;
        QTest::newRow("signed in: recovery code stays") << signedIn() << "/recovery/code" << stay;
        QTest::newRow("signed in: reveal stays") << signedIn() << "/reveal" << stay;
        QTest::newRow("signed in: app stays") << signedIn() << "/app" << stay;
        QTest::newRow("signed in: e-mail stays") << signedIn() << "/app/email" << stay;
        QTest::newRow("signed in: devices stay") << signedIn() << "/app/devices" << stay;

        // With the check ended and nobody signed in, the splash has nothing left to wait for.
        QTest::newRow("signed out: splash goes to welcome") << signedOut() << "/" << to("/welcome");
        QTest::newRow("signed out: welcome stays") << signedOut() << "/welcome" << stay;
        QTest::newRow("signed out: login stays") << signedOut() << "/login" << stay;
        QTest::newRow("signed out: recovery stays") << signedOut() << "/recovery" << stay;
        QTest::newRow("signed out: recovery code stays") << signedOut() << "/recovery/code" << stay;
        // The reveal screen belongs to a signed-in account, so it is closed here along with
        // everything under /app.
        QTest::newRow("signed out: reveal goes to welcome")
            << signedOut() << "/reveal" << to("/welcome");
        QTest::newRow("signed out: app goes to welcome") << signedOut() << "/app" << to("/welcome");
        QTest::newRow("signed out: e-mail goes to welcome")
            << signedOut() << "/app/email" << to("/welcome");
        QTest::newRow("signed out: devices go to welcome")
            << signedOut() << "/app/devices" << to("/welcome");
    }

    void globalRedirect() {
        QFETCH(SessionState, session);
        QFETCH(QString, location);
        QFETCH(std::optional<QString>, expected);
        // The rule is a plain function of state and location, so no router is needed to test it.
        QCOMPARE(Routes::globalRedirect(session, location), expected);
    }

    // This second rule looks at what came along with the navigation instead of the session: the
    // code screen cannot work without its arguments.
    void routeRedirectOfTheCodeScreen_data() {
        QTest::addColumn<QString>("location");
        QTest::addColumn<QVariant>("extra");
        QTest::addColumn<std::optional<QString>>("expected");
        QTest::newRow("code screen without arguments")
            << "/recovery/code" << QVariant()
            << std::optional<QString>(QStringLiteral("/recovery"));
        // Something is passed, but of the wrong type. Checking merely that the value is there
        // would let this row through.
        QTest::newRow("code screen with a text")
            << "/recovery/code" << QVariant(QStringLiteral("req-1"))
            << std::optional<QString>(QStringLiteral("/recovery"));
        QTest::newRow("code screen with its arguments")
            << "/recovery/code" << QVariant::fromValue(someCodeArgs()) << std::optional<QString>();
        QTest::newRow("other screens need nothing")
            << "/recovery" << QVariant() << std::optional<QString>();
    }

    void routeRedirectOfTheCodeScreen() {
        QFETCH(QString, location);
        QFETCH(QVariant, extra);
        QFETCH(std::optional<QString>, expected);
        QCOMPARE(Routes::routeRedirect(location, extra), expected);
    }

    // The start-up check ends: the counter moves and the splash is left for the screen the
    // outcome allows.
    void leavesTheSplashWhenTheCheckEnds_data() {
        QTest::addColumn<SessionState>("outcome");
        QTest::addColumn<QString>("expected");
        QTest::newRow("signed out") << signedOut() << "/welcome";
        QTest::newRow("signed in") << signedIn() << "/app";
        // The check has ended here too, but without an answer, so the splash remains and the
        // location does not change.
        QTest::newRow("store failed") << storageFailed() << "/";
    }

    void leavesTheSplashWhenTheCheckEnds() {
        QFETCH(SessionState, outcome);
        QFETCH(QString, expected);
        SessionState session = checking();
        // Captures by reference, so the assignment further down is what the router sees at its
        // next look.
        AppRouter router([&session] { return session; });
        QSignalSpy refreshes(&router, &AppRouter::refreshed);
        // go() returns true although the navigation ends on the splash: the result says that it
        // was carried out, not that the wanted location was reached.
        QVERIFY(router.go(QStringLiteral("/app/devices")));
        QCOMPARE(router.location(), QStringLiteral("/"));

        // The assignment alone moves nothing; the router notices it in refresh().
        session = outcome;
        router.refresh();
        QCOMPARE(router.location(), expected);
        // The splash is replaced and not covered, so there is no way back to it.
        QCOMPARE(router.depth(), 1);
        // The refreshed signal is sent once for the one call; the earlier go() does not count as a
        // refresh.
        QCOMPARE(refreshes.count(), 1);
    }

    void signingOutReplacesPushedScreens() {
        SessionState session = signedIn();
        AppRouter router([&session] { return session; });
        // The router applies the rules as soon as it is made, so a signed-in session starts on the
        // shell and not on the splash. The spy comes after this, so that first step is not
        // counted.
        QCOMPARE(router.location(), QStringLiteral("/app"));
        QSignalSpy navigations(&router, &AppRouter::navigated);

        QVERIFY(router.push(QStringLiteral("/app/devices")));
        QCOMPARE(router.depth(), 2);
        session = signedOut();
        router.refresh();

        // Neither the devices screen nor the shell under it is allowed any more, so the whole
        // stack goes and not just its top.
        QCOMPARE(router.location(), QStringLiteral("/welcome"));
        QCOMPARE(router.depth(), 1);
        // One for the push and one for the refresh: moving from two screens to the welcome screen
        // is reported as a single change.
        QCOMPARE(navigations.size(), 2);
        QCOMPARE(navigations.at(0).at(0).value<AppRouter::Change>(), AppRouter::Change::Pushed);
        QCOMPARE(navigations.at(1).at(0).value<AppRouter::Change>(), AppRouter::Change::Replaced);
    }

    void refreshWithoutRedirectKeepsTheStack() {
        SessionState session = signedIn();
        AppRouter router([&session] { return session; });
        // Pushed before the spy is attached, so that the count of zero below speaks for the
        // refresh alone.
        router.push(QStringLiteral("/app/email"));
        QSignalSpy navigations(&router, &AppRouter::navigated);

        session.me = Me{};  // a reloaded account status: still signed in
        router.refresh();

        // The top location is still allowed, so the stack stays as it was and no navigation is
        // reported; the user is not thrown off the screen by a reload.
        QCOMPARE(router.location(), QStringLiteral("/app/email"));
        QCOMPARE(router.depth(), 2);
        QCOMPARE(navigations.size(), 0);
    }

    void pushAndPop() {
        SessionState session = signedIn();
        AppRouter router([&session] { return session; });
        // Recovery is allowed when signed in, so the push stands; a push of the log-in screen
        // would be redirected.
        QVERIFY(router.push(QStringLiteral("/recovery")));
        QCOMPARE(router.location(), QStringLiteral("/recovery"));
        QVERIFY(router.pop());
        QCOMPARE(router.location(), QStringLiteral("/app"));
        QVERIFY(!router.pop());  // nothing below the shell
        QCOMPARE(router.location(), QStringLiteral("/app"));
    }

    // Back has two ways to work: with screens on top of each other it pops, and on a single screen
    // it goes to that screen's fixed predecessor, if there is one.
    void backAction_data() {
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<QStringList>("path");  // go to the first, then push the rest
        QTest::addColumn<bool>("canGoBack");
        QTest::addColumn<QString>("after");  // where back leads; empty: nowhere
        QTest::addColumn<int>("depth");
        // The onboarding screens replace each other; back retraces the way in.
        QTest::newRow("log-in goes back to welcome")
            << false << QStringList{u"/login"_qs} << true << u"/welcome"_qs << 1;
        // The step leads to log-in, although the test came straight to recovery: the way back
        // belongs to the screen and not to the history.
        QTest::newRow("recovery goes back to log-in")
            << false << QStringList{u"/recovery"_qs} << true << u"/login"_qs << 1;
        // The empty text stands for "stays where it is", and back() is expected to return false.
        QTest::newRow("welcome has nowhere to go")
            << false << QStringList{u"/welcome"_qs} << false << QString() << 1;
        // Over the shell a pushed screen pops, whatever its own way back would be.
        QTest::newRow("recovery over the shell pops")
            << true << QStringList{u"/app"_qs, u"/recovery"_qs} << true << u"/app"_qs << 1;
        QTest::newRow("devices over the shell pops")
            << true << QStringList{u"/app"_qs, u"/app/devices"_qs} << true << u"/app"_qs << 1;
        // The shell is the bottom of the stack and has no predecessor, so a back action has
        // nothing to do here.
        QTest::newRow("the shell has nowhere to go")
            << true << QStringList{u"/app"_qs} << false << QString() << 1;
        // Signed in, the way back through log-in leads on to the shell.
        QTest::newRow("recovery reached by replacing, signed in")
            << true << QStringList{u"/recovery"_qs} << true << u"/app"_qs << 1;
    }

    void backAction() {
        QFETCH(bool, signedIn);
        QFETCH(QStringList, path);
        QFETCH(bool, canGoBack);
        QFETCH(QString, after);
        QFETCH(int, depth);
        // The column's local variable hides the function of the same name, so the function is
        // called with a leading "::".
        SessionState session = signedIn ? ::signedIn() : signedOut();
        AppRouter router([&session] { return session; });
        QVERIFY(router.go(path.first()));
        // The first location was reached by go(), the rest are pushed, so {"/app", "/recovery"}
        // gives a stack of two and a single entry a stack of one.
        for (const QString& location : path.mid(1)) {
            QVERIFY(router.push(location));
        }
        QCOMPARE(router.location(), path.last());
        QCOMPARE(router.canGoBack(), canGoBack);
        // Kept for the rows where back leads nowhere: the location must then be the same as before
        // the call.
        const QString before = router.location();
        // back() must do what canGoBack() promised, so both are held against the same column.
        QCOMPARE(router.back(), canGoBack);
        QCOMPARE(router.location(), after.isEmpty() ? before : after);
        QCOMPARE(router.depth(), depth);
    }

    void backFromTheCodeScreenKeepsNoArguments() {
        SessionState session = signedOut();
        AppRouter router([&session] { return session; });
        // Reached by go(), so the stack holds one screen and the steps below cannot be pops.
        QVERIFY(router.go(u"/recovery/code"_qs, QVariant::fromValue(someCodeArgs())));
        // Each step replaces the screen with its predecessor: code, recovery, log-in, welcome.
        // After the last one there is no further way back.
        QVERIFY(router.back());
        QCOMPARE(router.location(), u"/recovery"_qs);
        QVERIFY(router.back());
        QCOMPARE(router.location(), u"/login"_qs);
        QVERIFY(router.back());
        QCOMPARE(router.location(), u"/welcome"_qs);
        QVERIFY(!router.canGoBack());
    }

    void pushedLocationsAreRedirectedToo() {
        SessionState session = signedIn();
        AppRouter router([&session] { return session; });
        // The rules apply to a push as they do to go(): signed in, the log-in screen leads to the
        // shell, and the push still counts as carried out.
        QVERIFY(router.push(QStringLiteral("/login")));
        QCOMPARE(router.location(), QStringLiteral("/app"));
    }

    void codeScreenKeepsItsArguments() {
        SessionState session = signedOut();
        AppRouter router([&session] { return session; });
        const RecoveryCodeArgs args = someCodeArgs();

        QVERIFY(router.go(QStringLiteral("/recovery/code"), QVariant::fromValue(args)));
        QCOMPARE(router.location(), QStringLiteral("/recovery/code"));
        // The arguments come back equal to those passed in, so the screen can be built from the
        // router alone.
        QCOMPARE(router.extra().value<RecoveryCodeArgs>(), args);

        // Same location, but nothing passed this time. The arguments of the earlier visit are not
        // used again, so the rule sends the navigation to the recovery screen.
        QVERIFY(router.go(QStringLiteral("/recovery/code")));
        QCOMPARE(router.location(), QStringLiteral("/recovery"));
    }

    void unknownLocationsAreRefused() {
        SessionState session = signedIn();
        AppRouter router([&session] { return session; });
        QSignalSpy navigations(&router, &AppRouter::navigated);
        QVERIFY(!router.go(QStringLiteral("/nowhere")));
        // Locations are matched exactly: "/app/" with its final slash is not "/app" and is
        // refused.
        QVERIFY(!router.push(QStringLiteral("/app/")));
        QCOMPARE(router.location(), QStringLiteral("/app"));
        // A refused location leaves the stack alone and sends no signal, so nothing on screen
        // changes.
        QCOMPARE(navigations.size(), 0);
    }

    // A chain of redirects: from the code screen each location sends the navigation one step
    // further along `chain`, `redirects` times in all; up to five are allowed.
    void pageSteps_data() {
        // The input is how many pages are shown, how many of them from the bottom are kept, and
        // the full list wanted. The result says whether to replace everything, how many to pop,
        // and what to push after that.
        QTest::addColumn<int>("shownDepth");
        QTest::addColumn<int>("keptDepth");
        QTest::addColumn<QStringList>("wanted");
        QTest::addColumn<PageStackFollower::Steps>("steps");
        using Steps = PageStackFollower::Steps;
        const QStringList shell{"/app"};
        const QStringList devices{"/app", "/app/devices"};
        QTest::newRow("first pages") << 0 << 0 << shell << Steps{true, 0, shell};
        // With nothing kept the pages are replaced as a whole, so pop stays 0 although one page is
        // shown.
        QTest::newRow("replaced") << 1 << 0 << QStringList{"/reveal"}
                                  << Steps{true, 0, {"/reveal"}};
        // The one page shown is kept, so the wanted list from index 1 on is pushed:
        // "/app/devices".
        QTest::newRow("pushed") << 1 << 1 << devices << Steps{false, 0, {"/app/devices"}};
        QTest::newRow("popped") << 2 << 1 << shell << Steps{false, 1, {}};
        // Two shown and one kept gives 2 - 1 = 1 to pop; then the wanted list from index 1 on is
        // pushed.
        QTest::newRow("popped and another pushed")
            << 2 << 1 << QStringList{"/app", "/app/email"} << Steps{false, 1, {"/app/email"}};
        QTest::newRow("unchanged") << 2 << 2 << devices << Steps{false, 0, {}};
        QTest::newRow("replaced by two") << 1 << 0 << devices << Steps{true, 0, devices};
        // Two are said to be kept but one is wanted, so no more than one can stay: 2 - 1 = 1 is
        // popped and nothing pushed.
        QTest::newRow("kept beyond what is wanted") << 2 << 2 << shell << Steps{false, 1, {}};
    }

    void pageSteps() {
        QFETCH(int, shownDepth);
        QFETCH(int, keptDepth);
        QFETCH(QStringList, wanted);
        QFETCH(PageStackFollower::Steps, steps);
        const PageStackFollower::Steps got =
            PageStackFollower::steps(shownDepth, keptDepth, wanted);
        // Compared field by field, so a failure names the part that differs.
        QCOMPARE(got.replaceAll, steps.replaceAll);
        QCOMPARE(got.pop, steps.pop);
        QCOMPARE(got.push, steps.push);
    }

    // The pages change once per turn of the event loop, to where the turn's navigations
    // ended: a location passed on the way is never shown.
    void pagesFollowOncePerTurn_data() {
        // The actions in "before" set the scene and are not counted; those in "turn" run together,
        // and the last four columns describe what the follower then reports.
        QTest::addColumn<bool>("signedInAtStart");
        QTest::addColumn<QStringList>("before");
        QTest::addColumn<QStringList>("turn");
        QTest::addColumn<int>("changes");
        QTest::addColumn<bool>("replaceAll");
        QTest::addColumn<int>("pop");
        QTest::addColumn<QStringList>("push");
        // Signing in moves the router to /app and go() moves it on to /reveal. Both happen in one
        // turn, so a single change is reported and /app is not in it.
        QTest::newRow("an account is created: the shell is passed over")
            << false << QStringList{} << QStringList{"signIn", "go:/reveal"} << 1 << true << 0
            << QStringList{"/reveal"};
        QTest::newRow("a sign-in by number lands on the shell")
            << false << QStringList{"go:/login"} << QStringList{"signIn"} << 1 << true << 0
            << QStringList{"/app"};
        QTest::newRow("a screen pushed on the shell")
            << true << QStringList{} << QStringList{"push:/app/devices"} << 1 << false << 0
            << QStringList{"/app/devices"};
        QTest::newRow("back to the shell")
            << true << QStringList{"push:/app/devices"} << QStringList{"pop"} << 1 << false << 1
            << QStringList{};
        // The turn ends where it began, so no change is reported, and the values after the zero
        // are not looked at.
        QTest::newRow("pushed and popped in one turn")
            << true << QStringList{} << QStringList{"push:/app/devices", "pop"} << 0 << false << 0
            << QStringList{};
        // Both actions end up in one change: pop one page, then push the e-mail page, with the
        // shell kept throughout.
        QTest::newRow("back and on to another screen")
            << true << QStringList{"push:/app/devices"} << QStringList{"pop", "push:/app/email"}
            << 1 << false << 1 << QStringList{"/app/email"};
        QTest::newRow("signed out under a pushed screen")
            << true << QStringList{"push:/app/devices"} << QStringList{"signOut"} << 1 << true << 0
            << QStringList{"/welcome"};
    }

    void pagesFollowOncePerTurn() {
        QFETCH(bool, signedInAtStart);
        QFETCH(QStringList, before);
        QFETCH(QStringList, turn);
        QFETCH(int, changes);
        QFETCH(bool, replaceAll);
        QFETCH(int, pop);
        QFETCH(QStringList, push);
        SessionState session = signedInAtStart ? signedIn() : signedOut();
        AppRouter router([&session] { return session; });
        PageStackFollower follower;
        follower.setRouter(&router);
        QSignalSpy shown(&follower, &PageStackFollower::change);
        // Reports the starting page at once, without waiting for the loop, which is why the count
        // is already 1 on the next line.
        follower.showNow();
        QCOMPARE(shown.size(), 1);
        for (const QString& action : before) {
            act(router, session, action);
        }
        // Lets the changes caused by the preparation arrive before they are cleared; otherwise
        // they would be counted with the turn under test.
        QTest::qWait(10);
        shown.clear();

        // The actions run one after another without going back to the event loop, which is what
        // makes them one turn.
        for (const QString& action : turn) {
            act(router, session, action);
        }
        QCOMPARE(shown.size(), 0);  // not within the turn itself
        QTest::qWait(10);
        QCOMPARE(shown.size(), changes);
        // When no change is expected the spy is empty, and first() must not be called on an empty
        // list.
        if (changes == 1) {
            QCOMPARE(shown.first().at(0).toBool(), replaceAll);
            QCOMPARE(shown.first().at(1).toInt(), pop);
            QCOMPARE(shown.first().at(2).toStringList(), push);
        }
        // A second wait catches a change that comes late or is reported twice.
        QTest::qWait(10);
        QCOMPARE(shown.size(), changes);
    }

    // Five redirects are the most that are followed, so the rows stand on either side of that
    // limit.
    void redirectsAreLimited_data() {
        QTest::addColumn<int>("redirects");
        QTest::addColumn<bool>("allowed");
        QTest::newRow("five") << 5 << true;
        QTest::newRow("six") << 6 << false;
    }

    void redirectsAreLimited() {
        QFETCH(int, redirects);
        QFETCH(bool, allowed);
        // Eight locations, more than the six redirects of the longer row can use up, so the chain
        // cannot run out before the limit is reached.
        const QStringList chain{"/recovery/code", "/welcome", "/login",       "/recovery",
                                "/reveal",        "/app",     "/app/devices", "/app/email"};
        // Used in place of the session rules, and it ignores the session. With redirects = 5 the
        // locations at index 0 to 4 send the navigation on, and index 5, "/app", lets it stay.
        auto redirect = [&](const SessionState&, const QString& location) {
            const qsizetype step = chain.indexOf(location);
            return step >= 0 && step < redirects ? std::optional<QString>(chain.at(step + 1))
                                                 : std::optional<QString>();
        };
        // The router starts on "/", which is not in the chain, so indexOf() gives -1 and it stays
        // there until go() is called.
        AppRouter router([] { return SessionState::signedOut(); }, redirect);

        // The arguments are passed so that the code screen does not send the navigation to
        // recovery for lack of them, which would add a step of its own.
        QCOMPARE(router.go(QStringLiteral("/recovery/code"), QVariant::fromValue(someCodeArgs())),
                 allowed);
        // Five redirects end on chain.at(5), "/app". Six are refused as a whole: the router stays
        // on "/" and does not stop part of the way along.
        QCOMPARE(router.location(), allowed ? chain.at(redirects) : QStringLiteral("/"));
    }
};

// The router needs no window, so a QCoreApplication is enough to give the tests their event loop.
QTEST_GUILESS_MAIN(RouterTest)
#include "tst_router.moc"
