#pragma once
// JSON text read into a tree and written back, for the settings files of other programs:
// members keep their order, numbers their spelling, so a file we only add to reads as the
// player wrote it. Strings are UTF-8.
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/Error.h"

namespace ostv {

struct JsonMember;

struct JsonValue {
    enum class Kind { Null, Bool, Number, String, Array, Object };

    Kind kind = Kind::Null;
    bool boolean = false;
    std::string text;  // a number as written, or a string's UTF-8
    std::vector<JsonValue> items;
    std::vector<JsonMember> members;

    // Out of line, where JsonMember is complete: some compilers instantiate the members'
    // vector eagerly otherwise.
    JsonValue();
    JsonValue(const JsonValue&);
    JsonValue(JsonValue&&) noexcept;
    JsonValue& operator=(const JsonValue&);
    JsonValue& operator=(JsonValue&&) noexcept;
    ~JsonValue();

    static JsonValue Bool(bool b);
    static JsonValue Number(std::string spelling);
    static JsonValue String(std::string utf8);
    static JsonValue Object();

    // The first member of that name, or null.
    const JsonValue* Find(std::string_view name) const;
    // Replaces the member of that name (every duplicate goes, so no reader sees another value),
    // or appends it.
    void Set(std::string_view name, JsonValue value);
};

// An object's member, named like the pair it stands for.
struct JsonMember {
    JsonMember(std::string name, JsonValue value) : first(std::move(name)), second(std::move(value)) {}
    std::string first;
    JsonValue second;
};

class JsonError : public Error {
public:
    using Error::Error;
};

// Throws JsonError naming the byte offset and what was expected. A UTF-8 byte order mark
// before the value is skipped; nesting deeper than 256 levels is refused.
JsonValue ParseJson(std::string_view text);

// Two blanks of indentation per level, a line break at the end.
std::string WriteJson(const JsonValue& value);

}  // namespace ostv
