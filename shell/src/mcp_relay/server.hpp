#pragma once
// The relay's network side: the accept loop, at most 32 open connections, and one HTTP/1 request
// per connection served with Beast.
#include <boost/asio/ip/tcp.hpp>
#include <memory>
#include <string>

#include "mcp_relay/relay_state.hpp"
#include "mcp_relay/sync.hpp"

namespace zunta::relay {

// Starts the accept loop on the listener (whose executor must be a strand of its own). The loop
// ends when `shutdown` is raised or closed: it stops accepting, drops every open connection without
// an answer, waits until each connection task has ended, and closes the listener. The handle
// completes after that.
JoinHandle relay_accept_loop(asio::ip::tcp::acceptor listener, std::shared_ptr<RelayShared> relay,
                             std::shared_ptr<Notice> shutdown);

// The current time as an HTTP date ("Sun, 06 Nov 1994 08:49:37 GMT"), whatever the locale.
std::string http_date();

}  // namespace zunta::relay
