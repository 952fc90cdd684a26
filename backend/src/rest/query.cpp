/*
 * Turns the parameters of a request into a Query, or into a ParseError that says what was wrong.
 * parse_query walks the parameters once and picks a parser for each value by its key; the first
 * failure ends the walk and goes back as a value in a variant. The parsers draw on shared helpers
 * that cut text at commas, check names and strip quoting from values. parse_logic and
 * parse_logic_item call each other to build nested trees. Nothing is kept between calls, and names
 * are checked for spelling alone.
 */
#include "rest/query.hpp"

#include <algorithm>
#include <charconv>
#include <cctype>

#include "core/limits.hpp"

namespace zunta::backend::rest {

namespace {

struct OpName {
  const char* name;
  Op op;
};
// find_op compares whole names, so gt and gte cannot be mixed up and the order of the rows is
// free. An operator with no row here is refused as unknown.
constexpr OpName kOps[] = {
    {"eq", Op::eq},       {"neq", Op::neq},       {"gt", Op::gt},         {"gte", Op::gte},
    {"lt", Op::lt},       {"lte", Op::lte},       {"like", Op::like},     {"ilike", Op::ilike},
    {"match", Op::match}, {"imatch", Op::imatch}, {"is", Op::is},         {"isdistinct", Op::isdistinct},
    {"in", Op::in},       {"cs", Op::cs},         {"cd", Op::cd},         {"ov", Op::ov},
};

using Result = std::variant<std::string, ParseError>;

ParseError error(std::string message, std::string details = {}) { return {std::move(message), std::move(details)}; }

// Splits at top-level commas, keeping parentheses and double-quoted runs whole.
std::optional<std::vector<std::string>> split_top(std::string_view text) {
  // Empty text gives one empty part, not an empty list. parse_select and parse_list test for empty
  // input first; the other callers refuse the empty part.
  std::vector<std::string> parts;
  std::string current;
  int depth = 0;
  bool quoted = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (quoted) {
      current.push_back(c);
      // A backslash takes the next character with it, so the middle quote of "a\"b" does not end
      // the run. Both characters stay in the part, which leaves the escape for unquote to resolve.
      if (c == '\\' && i + 1 < text.size()) {
        current.push_back(text[++i]);
      } else if (c == '"') {
        quoted = false;
      }
      continue;
    }
    if (c == '"') {
      quoted = true;
    } else if (c == '(') {
      ++depth;
    } else if (c == ')') {
      // A depth below zero is refused at once: a)b(c would end at depth 0 and pass the check after
      // the loop.
      if (--depth < 0) return std::nullopt;
    } else if (c == ',' && depth == 0) {
      parts.push_back(std::move(current));
      current.clear();
      continue;
    }
    current.push_back(c);
  }
  if (quoted || depth != 0) return std::nullopt;
  // The last part has no comma behind it, so it is added here. A trailing comma therefore yields
  // an empty last part.
  parts.push_back(std::move(current));
  return parts;
}

// A bare or double-quoted identifier; quotes may hold anything but a quote.
std::optional<std::string> identifier(std::string_view text) {
  // The size test keeps a lone quote from counting as both the opening and the closing one. Unlike
  // in unquote, a backslash has no special meaning here.
  if (text.size() >= 2 && text.front() == '"' && text.back() == '"') {
    std::string_view inner = text.substr(1, text.size() - 2);
    if (inner.empty() || inner.find('"') != std::string_view::npos) return std::nullopt;
    return std::string(inner);
  }
  if (text.empty()) return std::nullopt;
  for (char c : text) {
    // The cast is needed because std::isalnum is undefined for negative char values, which bytes
    // above 127 can be.
    if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_')) return std::nullopt;
  }
  return std::string(text);
}

// Removes one pair of surrounding quotes and the backslash escapes inside them.
std::string unquote(std::string_view text) {
  if (text.size() < 2 || text.front() != '"' || text.back() != '"') return std::string(text);
  std::string out;
  for (std::size_t i = 1; i + 1 < text.size(); ++i) {
    if (text[i] == '\\' && i + 2 < text.size()) ++i;
    out.push_back(text[i]);
  }
  return out;
}

// Each quote mark flips the state and is itself kept, since identifier needs it to recognise a
// quoted name: "a b" , c becomes "a b",c.
std::string strip_spaces_outside_quotes(std::string_view text) {
  std::string out;
  bool quoted = false;
  for (char c : text) {
    if (c == '"') quoted = !quoted;
    if (!quoted && std::isspace(static_cast<unsigned char>(c))) continue;
    out.push_back(c);
  }
  return out;
}

// Gives one item per top-level part, in the order written: id,n:name becomes the column id without
// an alias and the column name with the alias n.
std::variant<std::vector<SelectItem>, ParseError> parse_select(std::string_view text) {
  const std::string compact = strip_spaces_outside_quotes(text);
  std::vector<SelectItem> items;
  if (compact.empty()) return items;
  const auto parts = split_top(compact);
  if (!parts) return error("failed to parse select parameter (" + compact + ")", "unbalanced quotes or parentheses");
  for (const std::string& part : *parts) {
    if (part.empty()) return error("failed to parse select parameter (" + compact + ")", "an empty item");
    // split_top keeps parentheses whole, so a(b,c) arrives here as one part and is named in full
    // in the message.
    if (part.find('(') != std::string::npos) {
      return error("embedded resources and aggregates are not supported by this server", part);
    }
    if (part.rfind("...", 0) == 0) return error("spreads are not supported by this server", part);
    if (part.find("->") != std::string::npos) return error("JSON paths are not supported by this server", part);
    // This has to come before the alias search, which would cut a::text at its first colon and
    // complain about a bad column :text instead of the cast.
    if (part.find("::") != std::string::npos) return error("casts are not supported by this server", part);
    // The star is not a valid identifier, so it is taken before the name checks. With an alias, as
    // in x:*, it falls through and is refused as a bad column.
    if (part == "*") {
      items.push_back({"*", ""});
      continue;
    }
    SelectItem item;
    std::string_view field = part;
    // An alias ends at the first colon outside quotes.
    bool quoted = false;
    // For n:name the colon is found at index 1, so the alias is n and field moves on to name.
    // Without a colon, field still covers the whole part and the alias stays empty.
    for (std::size_t i = 0; i < part.size(); ++i) {
      if (part[i] == '"') quoted = !quoted;
      if (part[i] == ':' && !quoted) {
        auto alias = identifier(std::string_view(part).substr(0, i));
        if (!alias) return error("failed to parse select parameter (" + compact + ")", "bad alias in " + part);
        item.alias = *alias;
        field = std::string_view(part).substr(i + 1);
        break;
      }
    }
    auto column = identifier(field);
    if (!column) return error("failed to parse select parameter (" + compact + ")", "bad column in " + part);
    item.column = *column;
    items.push_back(std::move(item));
  }
  return items;
}

std::optional<Op> find_op(std::string_view name) {
  for (const auto& entry : kOps) {
    if (name == entry.name) return entry.op;
  }
  return std::nullopt;
}

std::variant<std::vector<std::string>, ParseError> parse_list(std::string_view value) {
  if (value.size() < 2 || value.front() != '(' || value.back() != ')') {
    return error("failed to parse filter (in." + std::string(value) + ")", "an in list is written (a,b,c)");
  }
  std::vector<std::string> items;
  const std::string_view inner = value.substr(1, value.size() - 2);
  // An empty list, written (), is valid and ends here, before split_top could turn it into one
  // empty item.
  if (inner.empty()) return items;
  const auto parts = split_top(inner);
  if (!parts) return error("failed to parse filter (in." + std::string(value) + ")", "unbalanced quotes");
  if (parts->size() > limits::kMaxInListItems) {
    return error("too many items in an in list", "at most " + std::to_string(limits::kMaxInListItems));
  }
  // Quotes come off only after the split, as they shield commas inside an item: (a,"b,c") gives
  // the two items a and b,c.
  for (const auto& part : *parts) items.push_back(unquote(part));
  return items;
}

// "[not.]op.value" for a given column; `in_logic` strips quotes around scalar values as the logic
// syntax quotes values that hold commas or parentheses.
std::variant<Condition, ParseError> parse_condition(std::string column, std::string_view text, bool in_logic) {
  // The column name must already have passed identifier, as this function stores it unchecked. For
  // not.in.(1,2) the result has negate set, the operator in and the list 1, 2.
  Condition cond;
  cond.column = std::move(column);
  std::string_view rest = text;
  // One prefix is removed at most, so not.not.eq.1 fails with not as an unknown operator.
  if (rest.rfind("not.", 0) == 0) {
    cond.negate = true;
    rest.remove_prefix(4);
  }
  // Only the first dot separates operator and operand, so eq.1.5 keeps 1.5 as its value.
  const auto dot = rest.find('.');
  const std::string_view name = rest.substr(0, dot);
  if (dot == std::string_view::npos) return error("failed to parse filter (" + std::string(text) + ")", "no operator");
  if (name.find('(') != std::string_view::npos) {
    return error("operator modifiers are not supported by this server", std::string(name));
  }
  const auto op = find_op(name);
  if (!op) return error("unknown operator \"" + std::string(name) + "\"", std::string(text));
  cond.op = *op;
  const std::string_view value = rest.substr(dot + 1);
  switch (cond.op) {
    case Op::in: {
      auto list = parse_list(value);
      if (auto* e = std::get_if<ParseError>(&list)) return *e;
      cond.list = std::move(std::get<std::vector<std::string>>(list));
      break;
    }
    case Op::is: {
      std::string word(value);
      // The word is stored in lower case, so code that reads the condition sees one of four exact
      // spellings even when the request says NULL.
      std::transform(word.begin(), word.end(), word.begin(), [](unsigned char c) { return std::tolower(c); });
      if (word != "null" && word != "true" && word != "false" && word != "unknown") {
        return error("failed to parse filter (is." + std::string(value) + ")", "is takes null, true, false or unknown");
      }
      cond.value = std::move(word);
      break;
    }
    default:
      // Outside a logic tree the value runs to the end of the parameter and needs no quoting, so
      // quote marks there belong to the operand.
      cond.value = in_logic ? unquote(value) : std::string(value);
  }
  return cond;
}

// Declared ahead because parse_logic_item and parse_logic call each other.
std::variant<Logic, ParseError> parse_logic(bool is_or, bool negate, std::string_view body, std::size_t depth);

std::variant<Filter, ParseError> parse_logic_item(std::string_view item, std::size_t depth) {
  std::string_view rest = item;
  bool negate = false;
  // A leading not. is taken here only before a nested tree. A single condition carries it after
  // the column, as in a.not.eq.1, where parse_condition handles it; not.eq.1 is thus a condition
  // on a column called not.
  if (rest.rfind("not.", 0) == 0 && (rest.substr(4).rfind("and(", 0) == 0 || rest.substr(4).rfind("or(", 0) == 0)) {
    negate = true;
    rest.remove_prefix(4);
  }
  for (const bool is_or : {false, true}) {
    const std::string_view head = is_or ? "or" : "and";
    // The parenthesis must follow the word directly, so order.eq.1 is read as a condition on the
    // column order and not as an or tree. The size test comes first to keep the index in range.
    if (rest.size() > head.size() && rest.substr(0, head.size()) == head && rest[head.size()] == '(') {
      auto logic = parse_logic(is_or, negate, rest.substr(head.size()), depth + 1);
      if (auto* e = std::get_if<ParseError>(&logic)) return *e;
      return Filter{std::move(std::get<Logic>(logic))};
    }
  }
  // column.op.value; the column may be quoted and so hold dots.
  std::size_t end;
  if (!rest.empty() && rest.front() == '"') {
    // In "a.b".eq.1 the closing quote is at index 4, so end becomes 5, the dot before the
    // operator. Searching for the first dot would cut the name in two.
    end = rest.find('"', 1);
    if (end == std::string_view::npos) return error("failed to parse logic tree", std::string(item));
    ++end;
  } else {
    end = rest.find('.');
  }
  if (end == std::string_view::npos || end >= rest.size() || rest[end] != '.') {
    return error("failed to parse logic tree", std::string(item));
  }
  const auto column = identifier(rest.substr(0, end));
  if (!column) return error("failed to parse logic tree", "bad column in " + std::string(item));
  auto cond = parse_condition(*column, rest.substr(end + 1), true);
  if (auto* e = std::get_if<ParseError>(&cond)) return *e;
  return Filter{std::move(std::get<Condition>(cond))};
}

std::variant<Logic, ParseError> parse_logic(bool is_or, bool negate, std::string_view body, std::size_t depth) {
  // The top tree has depth 1 and each nested one adds 1. Testing before the split and the
  // recursion bounds the stack a request can use.
  if (depth > limits::kMaxFilterDepth) return error("logic tree nested too deeply");
  if (body.size() < 2 || body.front() != '(' || body.back() != ')') {
    return error("failed to parse logic tree (" + std::string(body) + ")", "a logic tree is written (a.eq.1,b.gt.2)");
  }
  // One level is split at a time: (a.eq.1,or(b.eq.2,c.eq.3)) gives two parts, and the inner comma
  // waits for the nested call.
  const auto parts = split_top(body.substr(1, body.size() - 2));
  if (!parts) return error("failed to parse logic tree (" + std::string(body) + ")", "unbalanced quotes or parentheses");
  Logic logic{is_or, negate, {}};
  for (const auto& part : *parts) {
    // Together with split_top giving at least one part, this means a returned Logic has at least
    // one child; () is refused here.
    if (part.empty()) return error("failed to parse logic tree (" + std::string(body) + ")", "an empty condition");
    auto item = parse_logic_item(part, depth);
    if (auto* e = std::get_if<ParseError>(&item)) return *e;
    logic.children.push_back(std::move(std::get<Filter>(item)));
  }
  return logic;
}

std::optional<std::int64_t> parse_count(std::string_view text) {
  std::int64_t n = 0;
  // Twelve characters fit easily in 64 bits, so the conversion below cannot overflow.
  if (text.empty() || text.size() > 12) return std::nullopt;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
  // Comparing end with the end of the text refuses trailing characters: 10x converts to 10 but
  // stops one character early.
  if (ec != std::errc{} || end != text.data() + text.size() || n < 0) return std::nullopt;
  return n;
}

std::variant<std::vector<OrderTerm>, ParseError> parse_order(std::string_view text) {
  std::vector<OrderTerm> terms;
  const auto parts = split_top(text);
  if (!parts) return error("failed to parse order (" + std::string(text) + ")");
  for (const auto& part : *parts) {
    std::string_view rest = part;
    // A missing closing quote makes find return npos, and npos + 1 wraps to 0, which the next line
    // tests. A bare name without a dot leaves end at npos, so the uses below clamp it to the text.
    std::size_t end = !rest.empty() && rest.front() == '"' ? rest.find('"', 1) + 1 : rest.find('.');
    if (end == 0) return error("failed to parse order (" + std::string(text) + ")");
    const auto column = identifier(rest.substr(0, std::min(end, rest.size())));
    if (!column) return error("failed to parse order (" + std::string(text) + ")", "bad column in " + part);
    // An empty nulls_first records that the request did not say where nulls go, which differs from
    // an explicit nullslast.
    OrderTerm term{*column, false, std::nullopt};
    rest = end >= rest.size() ? std::string_view{} : rest.substr(end);
    // Each round takes one dot and one word: .desc.nullslast sets descending, then nulls_first to
    // false. When two words contradict each other, the later one wins.
    while (!rest.empty()) {
      if (rest.front() != '.') return error("failed to parse order (" + std::string(text) + ")", part);
      rest.remove_prefix(1);
      const auto next = rest.find('.');
      const std::string_view word = rest.substr(0, next);
      if (word == "asc") term.descending = false;
      else if (word == "desc") term.descending = true;
      else if (word == "nullsfirst") term.nulls_first = true;
      else if (word == "nullslast") term.nulls_first = false;
      else return error("failed to parse order (" + std::string(text) + ")", "unknown word " + std::string(word));
      // The next dot stays at the front because the loop expects it there. A trailing dot leaves
      // an empty word, which is refused as unknown.
      rest = next == std::string_view::npos ? std::string_view{} : rest.substr(next);
    }
    terms.push_back(std::move(term));
  }
  return terms;
}

std::variant<std::vector<std::string>, ParseError> parse_names(std::string_view text, const char* what) {
  std::vector<std::string> names;
  // The stripped text is a temporary, which is fine because split_top returns parts that own their
  // characters.
  const auto parts = split_top(strip_spaces_outside_quotes(text));
  if (!parts) return error(std::string("failed to parse ") + what);
  for (const auto& part : *parts) {
    auto name = identifier(part);
    if (!name) return error(std::string("failed to parse ") + what, "bad name " + part);
    // Names are compared after identifier has removed the quotes, so a and "a" count as the same
    // name.
    if (std::find(names.begin(), names.end(), *name) != names.end()) {
      return error(std::string("failed to parse ") + what, "the name " + *name + " is given twice");
    }
    names.push_back(std::move(*name));
  }
  return names;
}

}  // namespace

// The reserved keys are matched before is_argument, so an argument called limit or order is not
// seen as one. A filter on a column with a reserved name has to quote it, as in "order".
std::variant<Query, ParseError> parse_query(const http::Params& params,
                                            const std::function<bool(const std::string&)>& is_argument) {
  Query query;
  bool seen_select = false, seen_order = false;
  for (const auto& [key, value] : params) {
    if (key == "select") {
      if (seen_select) return error("select given twice");
      seen_select = true;
      auto items = parse_select(value);
      if (auto* e = std::get_if<ParseError>(&items)) return *e;
      query.select = std::move(std::get<std::vector<SelectItem>>(items));
    } else if (key == "order") {
      if (seen_order) return error("order given twice");
      seen_order = true;
      auto terms = parse_order(value);
      if (auto* e = std::get_if<ParseError>(&terms)) return *e;
      query.order = std::move(std::get<std::vector<OrderTerm>>(terms));
    } else if (key == "limit" || key == "offset") {
      auto& slot = key == "limit" ? query.limit : query.offset;
      // A filled slot shows that the key was seen before, so limit and offset need no flags of
      // their own.
      if (slot) return error(key + " given twice");
      slot = parse_count(value);
      if (!slot) return error("failed to parse " + key + " (" + value + ")", "a non-negative integer is expected");
    } else if (key == "columns" || key == "on_conflict") {
      auto names = parse_names(value, key.c_str());
      if (auto* e = std::get_if<ParseError>(&names)) return *e;
      (key == "columns" ? query.columns : query.on_conflict) = std::move(std::get<std::vector<std::string>>(names));
    } else if (key == "or" || key == "and") {
      // Depth counting starts at 1 here. The tree joins the other filters at the top level, where
      // all must hold.
      auto logic = parse_logic(key == "or", false, value, 1);
      if (auto* e = std::get_if<ParseError>(&logic)) return *e;
      query.filters.emplace_back(std::move(std::get<Logic>(logic)));
    } else if (is_argument && is_argument(key)) {
      query.arguments.emplace_back(key, value);
    } else {
      // A dot in a bare key points to another resource, while a quoted name may contain dots.
      // front and back are reached only after a dot was found, so the key is not empty.
      if (key.find('.') != std::string::npos && !(key.front() == '"' && key.back() == '"')) {
        return error("filters on embedded resources are not supported by this server", key);
      }
      if (key.find("->") != std::string::npos) return error("JSON paths are not supported by this server", key);
      const auto column = identifier(key);
      if (!column) return error("failed to parse filter name (" + key + ")");
      auto cond = parse_condition(*column, value, false);
      if (auto* e = std::get_if<ParseError>(&cond)) return *e;
      // A repeated column adds another filter instead of replacing the first, so a=gte.1 and
      // a=lt.5 together describe a range.
      query.filters.emplace_back(std::move(std::get<Condition>(cond)));
    }
  }
  return query;
}

}  // namespace zunta::backend::rest
