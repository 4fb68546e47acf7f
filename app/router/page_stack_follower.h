#pragma once

#include <QtQml/qqmlregistration.h>

#include <QObject>
#include <QPointer>
#include <QStringList>

#include "router/app_router.h"

// The root view's pages follow the router's stack one turn of the event loop late: the
// navigations of one turn are shown as one change to where they ended. Creating an account
// moves the session's redirect to "/app" and, at once, the welcome screen to "/reveal"; the
// main shell, only passed on the way, is then never built (nor its update check run).
class PageStackFollower : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(AppRouter* router READ router WRITE setRouter NOTIFY routerChanged)

public:
    // How the pages change: when `replaceAll`, every page goes and the first of `push`
    // replaces them; otherwise the top `pop` pages go. Then the (rest of the) locations in
    // `push` are pushed, in order.
    struct Steps {
        bool replaceAll = false;
        int pop = 0;
        QStringList push;

        bool operator==(const Steps&) const = default;
    };

    // From `shownDepth` pages, of which the bottom `keptDepth` are still the router's, to the
    // router's `wanted` locations.
    static Steps steps(int shownDepth, int keptDepth, const QStringList& wanted);

    explicit PageStackFollower(QObject* parent = nullptr);

    AppRouter* router() const { return router_; }
    void setRouter(AppRouter* router);

    // Shows the router's stack now, from no pages: the root view's first pages.
    Q_INVOKABLE void showNow();

signals:
    void routerChanged();
    // The root view applies it to its pages (see Steps).
    void change(bool replaceAll, int pop, const QStringList& push);

private:
    void noteNavigation(AppRouter::Change change);
    void flush();
    QStringList wanted() const;

    QPointer<AppRouter> router_;
    QMetaObject::Connection connection_;
    QStringList shown_;
    // The bottom pages no navigation of the pending turn has touched.
    int keptDepth_ = 0;
    bool pending_ = false;
};
