#include "rest/query.hpp"

#include <gtest/gtest.h>

#include "auth/rules.hpp"
#include "http/query_string.hpp"

namespace zunta::backend {
namespace {

using namespace rest;

Query parse_ok(const std::string& target) {
  const auto t = http::parse_target(target);
  EXPECT_TRUE(t.has_value()) << target;
  auto q = parse_query(t->params);
  EXPECT_TRUE(std::holds_alternative<Query>(q)) << target << ": "
                                                << (std::holds_alternative<ParseError>(q) ? std::get<ParseError>(q).message : "");
  return std::holds_alternative<Query>(q) ? std::get<Query>(q) : Query{};
}

const Condition& cond(const Filter& f) { return std::get<Condition>(f); }

TEST(QueryString, FormDecodesBothSpellingsTheClientsUse) {
  // URLSearchParams (supabase-js) and raw fetches with unencoded commas and parentheses.
  for (const char* target : {"/p?select=id%2Cname&id=in.%28a%2C%22b%2Cc%22%29&name=eq.x+y",
                             "/p?select=id,name&id=in.(a,\"b,c\")&name=eq.x%20y"}) {
    const auto t = http::parse_target(target);
    ASSERT_TRUE(t.has_value());
    ASSERT_EQ(t->params.size(), 3u);
    EXPECT_EQ(t->params[0].second, "id,name");
    EXPECT_EQ(t->params[1].second, "in.(a,\"b,c\")");
    EXPECT_EQ(t->params[2].second, "eq.x y");
  }
  EXPECT_FALSE(http::parse_target("/p?x=%zz").has_value());
  EXPECT_FALSE(http::parse_target("/p?x=%4").has_value());
  EXPECT_FALSE(http::parse_target("/p%0a").has_value());
  EXPECT_EQ(http::percent_encode("a b&c=d/é"), "a%20b%26c%3Dd%2F%C3%A9");
}

TEST(Query, ReadsTheGrammarTheClientProduces) {
  const Query q = parse_ok(
      "/projects?select=id,%20title:name,%22display%20name%22,*&id=eq.7&status=not.eq.x+y&name=like.A*"
      "&tag=in.(a,%22b,c%22,d%20e)&deleted_at=is.NULL&or=(a.eq.1,and(b.gt.2,c.in.(3,4)),not.or(d.eq.%22x,y%22))"
      "&order=created_at.desc.nullslast,name&limit=10&offset=20&columns=%22a%22,%22b%22&on_conflict=id");
  ASSERT_EQ(q.select.size(), 4u);
  EXPECT_EQ(q.select[1].column, "name");
  EXPECT_EQ(q.select[1].alias, "title");
  EXPECT_EQ(q.select[2].column, "display name");
  EXPECT_EQ(q.select[3].column, "*");
  ASSERT_EQ(q.filters.size(), 6u);
  EXPECT_EQ(cond(q.filters[0]).value, "7");
  EXPECT_TRUE(cond(q.filters[1]).negate);
  EXPECT_EQ(cond(q.filters[1]).value, "x y");
  EXPECT_EQ(cond(q.filters[2]).op, Op::like);
  EXPECT_EQ(cond(q.filters[3]).list, (std::vector<std::string>{"a", "b,c", "d e"}));
  EXPECT_EQ(cond(q.filters[4]).value, "null");
  const auto& logic = std::get<Logic>(q.filters[5]);
  ASSERT_TRUE(logic.is_or);
  ASSERT_EQ(logic.children.size(), 3u);
  const auto& inner = std::get<Logic>(logic.children[1]);
  EXPECT_FALSE(inner.is_or);
  EXPECT_EQ(cond(inner.children[1]).list, (std::vector<std::string>{"3", "4"}));
  const auto& negated = std::get<Logic>(logic.children[2]);
  EXPECT_TRUE(negated.negate);
  EXPECT_EQ(cond(negated.children[0]).value, "x,y");
  ASSERT_EQ(q.order.size(), 2u);
  EXPECT_TRUE(q.order[0].descending);
  EXPECT_EQ(q.order[0].nulls_first, false);
  EXPECT_FALSE(q.order[1].descending);
  EXPECT_EQ(*q.limit, 10);
  EXPECT_EQ(*q.offset, 20);
  EXPECT_EQ(*q.columns, (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(*q.on_conflict, (std::vector<std::string>{"id"}));
}

TEST(Query, KeepsProcedureArgumentsApartFromFilters) {
  const auto t = http::parse_target("/rpc/f?a=1&b=%7B2,3%7D&id=eq.1");
  const auto q = parse_query(t->params, [](const std::string& k) { return k == "a" || k == "b"; });
  ASSERT_TRUE(std::holds_alternative<Query>(q));
  EXPECT_EQ(std::get<Query>(q).arguments, (http::Params{{"a", "1"}, {"b", "{2,3}"}}));
  EXPECT_EQ(std::get<Query>(q).filters.size(), 1u);
}

TEST(Query, RefusesWhatItDoesNotUnderstand) {
  for (const char* target : {
           "/p?name=zz.1",                       // unknown operator
           "/p?name=eq",                         // no operator value
           "/p?id=in.(a,b",                      // open list
           "/p?id=in.a,b",                       // list without parentheses
           "/p?name=is.maybe",                   // is takes keywords only
           "/p?or=(a.eq.1,b.eq.2",               // open logic tree
           "/p?or=(a.eq.1,,b.eq.2)",             // empty condition
           "/p?or=a.eq.1",                       // logic tree without parentheses
           "/p?select=id,items(*)",              // embedding
           "/p?select=bundle->devices",          // JSON path
           "/p?select=id::text",                 // cast
           "/p?select=...items",                 // spread
           "/p?select=id;drop%20table%20p",      // not an identifier
           "/p?select=%22a%22%22b%22",           // a quote inside a quoted name
           "/p?items.order=id",                  // embedded order
           "/p?id%3B--=eq.1",                    // filter key that is not an identifier
           "/p?order=name.sideways",
           "/p?order=na%20me",
           "/p?limit=-1",
           "/p?limit=ten",
           "/p?offset=1e3",
           "/p?select=id&select=name",
           "/p?name=like(any).{a,b}",            // operator modifiers
           "/p?columns=name,n,name",             // a column written twice
           "/p?on_conflict=id,%22id%22",         // a conflict target named twice
       }) {
    const auto t = http::parse_target(target);
    ASSERT_TRUE(t.has_value()) << target;
    EXPECT_TRUE(std::holds_alternative<ParseError>(parse_query(t->params))) << target;
  }
}

TEST(Query, BoundsNestingAndListLength) {
  std::string deep = "a.eq.1";
  for (int i = 0; i < 10; ++i) deep = "and(" + deep + ")";
  EXPECT_TRUE(std::holds_alternative<ParseError>(parse_query({{"or", "(" + deep + ")"}})));
  std::string list = "in.(";
  for (int i = 0; i < 1001; ++i) list += (i ? "," : "") + std::to_string(i);
  EXPECT_TRUE(std::holds_alternative<ParseError>(parse_query({{"id", list + ")"}})));
}

TEST(AccountRules, NormalisesAddressesAndRefusesOthers) {
  EXPECT_EQ(auth::normalize_email("  Ann.Rossi+tag@Example.COM "), "ann.rossi+tag@example.com");
  for (const char* bad : {"", "ann", "ann@", "@example.com", "ann@example", "ann@@example.com", "a b@example.com",
                          "ann@exa mple.com", ".ann@example.com", "ann..r@example.com", "ann@-example.com",
                          "ann@example..com", "ann@example.com\r\nBcc: x@y.z"}) {
    EXPECT_FALSE(auth::normalize_email(bad).has_value()) << bad;
  }
  EXPECT_EQ(auth::password_length("èèèèè"), 5u);
  EXPECT_EQ(auth::password_length("abcdef"), 6u);
}

TEST(AccountRules, AllowsRedirectsOnlyUnderAllowedAddresses) {
  const std::vector<std::string> allowed = {"http://127.0.0.1:4173/", "https://app.example.com/auth"};
  for (const char* ok : {"http://127.0.0.1:4173/", "http://127.0.0.1:4173/reset?x=1", "HTTP://127.0.0.1:4173/a",
                         "https://app.example.com/auth", "https://app.example.com/auth/done", "https://app.example.com/auth?x"}) {
    EXPECT_TRUE(auth::redirect_allowed(ok, allowed)) << ok;
  }
  for (const char* bad : {"http://127.0.0.1:4174/", "https://127.0.0.1:4173/", "http://127.0.0.1:4173.evil.com/",
                          "http://evil.com@127.0.0.1:4173/", "https://app.example.com/authx", "https://app.example.com/",
                          "http://127.0.0.1:4173/#x", "http://127.0.0.1:4173/\r\nx", "javascript:alert(1)",
                          "//127.0.0.1:4173/", "http://127.0.0.1:4173\\@evil.com/"}) {
    EXPECT_FALSE(auth::redirect_allowed(bad, allowed)) << bad;
  }
}

}  // namespace
}  // namespace zunta::backend
