/*
 * Tests ParseQuery, which splits a form-encoded query into named values. The cases fix how '+' and
 * escapes decode, how empty, bare and repeated names are treated, which parameter a malformed
 * escape is blamed on, and the ceiling of kMaxQueryItems items.
 */
#include "service/query.h"

#include "service/limits.h"

#include <gtest/gtest.h>

namespace qrlogo::service {
namespace {

TEST(ParseQuery, DecodesFormEncoding) {
    struct Case {
        const char* name;
        std::string_view query;
        Query expected;
    };
    // Names are decoded as well as values, a repeated name keeps its last value, and items with an
    // empty name are dropped.
    const Case cases[] = {
        {"the tool's leading empty item",
         "&bg=ffffff&text=a&w=200",
         {{"bg", "ffffff"}, {"text", "a"}, {"w", "200"}}},
        {"plus is a space, %2B a plus", "text=a+b%2Bc", {{"text", "a b+c"}}},
        {"escapes in either case", "text=%41%4a%4A%e4", {{"text", "AJJ\xe4"}}},
        {"escaped query syntax", "text=%26%3D%23%25", {{"text", "&=#%"}}},
        {"NUL byte", "text=a%00b", {{"text", std::string("a\0b", 3)}}},
        {"last occurrence wins", "w=100&text=x&w=300", {{"text", "x"}, {"w", "300"}}},
        {"empty names skipped", "=x&&=&a=1", {{"a", "1"}}},
        {"name alone has empty value", "flag&text=", {{"flag", ""}, {"text", ""}}},
        {"equals inside a value", "text=a=b", {{"text", "a=b"}}},
        {"escaped name", "t%65xt=v", {{"text", "v"}}},
        {"empty query", "", {}},
    };
    for (const Case& c : cases) {
        const Outcome<Query> parsed = ParseQuery(c.query);
        ASSERT_TRUE(std::holds_alternative<Query>(parsed)) << "case: " << c.name;
        EXPECT_EQ(std::get<Query>(parsed), c.expected) << "case: " << c.name;
    }
}

TEST(ParseQuery, NamesTheParameterOfAMalformedEscape) {
    struct Case {
        std::string_view query;
        std::string parameter;
    };
    // The failure names the parameter as written, so a bad escape inside a name gives "a%2" and
    // not a decoded name.
    const Case cases[] = {
        {"text=%", "text"},       {"w=1&text=%4", "text"}, {"text=%zz", "text"},
        {"text=%4g&w=1", "text"}, {"a%2=1", "a%2"},        {"bg=%0", "bg"},
    };
    for (const Case& c : cases) {
        const Outcome<Query> parsed = ParseQuery(c.query);
        const Failure* failure = std::get_if<Failure>(&parsed);
        ASSERT_NE(failure, nullptr) << "case: " << c.query;
        EXPECT_EQ(failure->error, ServiceError::MalformedQuery) << "case: " << c.query;
        EXPECT_EQ(failure->parameter, c.parameter) << "case: " << c.query;
    }
}

TEST(ParseQuery, RefusesMoreItemsThanTheLimit) {
    auto items = [](std::size_t count, std::string_view item) {
        std::string query(item);
        for (std::size_t i = 1; i < count; ++i) query.append("&").append(item);
        return query;
    };
    // Exactly kMaxQueryItems items parse; one more is refused even when every item has an empty
    // name or no value, so items are counted before empty names are dropped.
    EXPECT_TRUE(std::holds_alternative<Query>(ParseQuery(items(kMaxQueryItems, "text=a"))));
    for (const std::string_view item : {"text=a", "=", "flag"}) {
        const Outcome<Query> parsed = ParseQuery(items(kMaxQueryItems + 1, item));
        const Failure* failure = std::get_if<Failure>(&parsed);
        ASSERT_NE(failure, nullptr) << "case: " << item;
        EXPECT_EQ(failure->error, ServiceError::TooManyParameters) << "case: " << item;
    }
}

}  // namespace
}  // namespace qrlogo::service
