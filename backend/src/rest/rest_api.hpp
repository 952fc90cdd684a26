// /rest/v1: tables and procedures of the exposed schema, PostgREST's wire protocol. Each request
// is one transaction under the caller's role and claims.
#pragma once

#include <memory>
#include <string_view>

#include "core/settings.hpp"
#include "db/db.hpp"
#include "db/schema.hpp"
#include "http/message.hpp"

namespace zunta::backend::rest {

class RestApi {
 public:
  RestApi(const Settings& settings, db::Pools& requests, std::shared_ptr<const db::SchemaCache> schema);

  // `path` is what follows /rest/v1.
  boost::asio::awaitable<http::Response> handle(const http::Request& request, std::string_view path);

 private:
  const Settings& settings_;
  db::Pools& requests_;
  std::shared_ptr<const db::SchemaCache> schema_;
};

}  // namespace zunta::backend::rest
