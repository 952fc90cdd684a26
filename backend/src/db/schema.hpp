// What the REST front may name: the tables, views and functions of the exposed schema, read from
// the live catalog at start. A name not found here never reaches SQL.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "db/db.hpp"
#include "rest/sql.hpp"

namespace zunta::backend::db {

struct SchemaCache {
  std::string schema;
  std::map<std::string, rest::Relation> relations;
  std::map<std::string, std::vector<rest::Function>> functions;  // overloads by name

  const rest::Relation* relation(const std::string& name) const;
  const std::vector<rest::Function>* function(const std::string& name) const;
};

std::shared_ptr<const SchemaCache> load_schema(Connection& conn, const std::string& schema);

}  // namespace zunta::backend::db
