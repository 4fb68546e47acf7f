/*
 * Builds the screen's card data in one pass over the servers, marking a card by comparing its id
 * with the choice.
 */
#include "screens/servers_content.h"

ServersContent ServersContent::of(const QList<ServerInfo>& servers,
                                  const std::optional<ServerInfo>& chosen) {
    ServersContent content;
    // Only the absence of a choice counts as automatic; a chosen server missing from `servers`
    // does not.
    content.automaticSelected = !chosen.has_value();
    content.cards.reserve(servers.size());
    for (const ServerInfo& server : servers) {
        content.cards << ServerCardContent{.id = server.id,
                                           .flag = server.flagEmoji(),
                                           .city = server.city,
                                           .country = server.country,
                                           .selected = chosen && chosen->id == server.id};
    }
    return content;
}
