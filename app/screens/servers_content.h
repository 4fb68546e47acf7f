#pragma once

#include <QList>
#include <QString>
#include <optional>

#include "api/service_models.h"

// One card of the servers screen.
struct ServerCardContent {
    QString id;
    // The country's flag, or the globe when the country is not two capital letters.
    QString flag;
    QString city;
    // The country as received; empty hides the subtitle.
    QString country;
    bool selected = false;

    friend bool operator==(const ServerCardContent&, const ServerCardContent&) = default;
};

// The loaded list: the automatic card, then one card per server in the order received.
// Selection goes by id; a chosen server missing from the list leaves every card unselected.
struct ServersContent {
    bool automaticSelected = false;
    QList<ServerCardContent> cards;

    static ServersContent of(const QList<ServerInfo>& servers,
                             const std::optional<ServerInfo>& chosen);
};
