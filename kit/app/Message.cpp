/*
 * Stores a message's fields as an insertion-ordered list of name, type code and values, and gives
 * typed access to it. The typed Add, Find and Replace methods are thin wrappers that pick a type
 * code and go through _Add, _Find and _Replace, which look names up with _Field and do the
 * checking; the Get methods build on Find. Adding and removing keep three rules that the rest
 * relies on: a name occurs once, a field has one type, and a field holds at least one value. There
 * is no locking, and pointers handed out by lookups point into the message's own storage.
 */
#include <Message.h>

#include <cstdio>
#include <cstring>

namespace {

// Lets a null name be compared like any other: it becomes "", since comparing a std::string with a
// null char pointer is undefined. A null name therefore finds a field that was added under "".
const char* SafeName(const char* name) { return name ? name : ""; }

} // namespace

BMessage::BMessage() = default;
BMessage::BMessage(uint32 command) : what(command) {}
// Memberwise copy: plain values, strings and data blocks are duplicated, while nested messages and
// shared objects are held by shared_ptr, so both copies refer to the same ones.
BMessage::BMessage(const BMessage& other) = default;
BMessage& BMessage::operator=(const BMessage& other) = default;
BMessage::~BMessage() = default;

// Linear search, so its cost grows with the number of fields. The first match is the only one,
// because _Add never creates a second field of the same name.
const BMessage::Field* BMessage::_Field(const char* name) const
{
    const char* n = SafeName(name);
    for (const Field& f : fFields)
        if (f.name == n)
            return &f;
    return nullptr;
}

BMessage::Field* BMessage::_Field(const char* name)
{
    // Casting const away is fine here because this overload is only called on a non-const message;
    // it keeps the search in one place.
    return const_cast<Field*>(static_cast<const BMessage*>(this)->_Field(name));
}

// Appends the value, creating the field on first use. Unlike the lookups, it refuses a null name
// instead of treating it as "". On B_BAD_TYPE the existing field is left as it was.
status_t BMessage::_Add(const char* name, type_code type, Value value)
{
    if (name == nullptr)
        return B_BAD_VALUE;
    Field* f = _Field(name);
    if (f == nullptr) {
        fFields.push_back(Field{name, type, {}});
        // Taken after push_back, which may move the whole list; the new field gets its first value
        // below, so no field stays empty.
        f = &fFields.back();
    } else if (f->type != type) {
        return B_BAD_TYPE;
    }
    f->values.push_back(std::move(value));
    return B_OK;
}

status_t BMessage::_AddShared(const char* name, std::shared_ptr<const void> object, const std::type_info& type)
{
    if (object == nullptr)
        return B_BAD_VALUE;
    // Keeping only the address of the type_info is enough, as such objects last until the program
    // ends.
    return _Add(name, B_SHARED_TYPE, Shared{std::move(object), &type});
}

std::shared_ptr<const void> BMessage::_FindShared(const char* name, int32 index, const std::type_info& type) const
{
    status_t error;
    const Value* v = _Find(name, B_SHARED_TYPE, index, &error);
    // get_if rather than get, because AddData accepts any type code: a field marked B_SHARED_TYPE
    // may hold a data block, which then yields null.
    const Shared* shared = v != nullptr ? std::get_if<Shared>(v) : nullptr;
    // Compares the type_info objects, not their addresses. The match is exact: an object added as
    // a derived class is not found when asked for as its base.
    if (shared == nullptr || *shared->type != type)
        return nullptr;
    return shared->object;
}

// Overwrites an existing value and never adds one: with two values, index 1 is replaced and index
// 2 gives B_BAD_INDEX.
status_t BMessage::_Replace(const char* name, type_code type, int32 index, Value value)
{
    Field* f = _Field(name);
    if (f == nullptr)
        return B_NAME_NOT_FOUND;
    if (f->type != type)
        return B_BAD_TYPE;
    if (index < 0 || size_t(index) >= f->values.size())
        return B_BAD_INDEX;
    f->values[size_t(index)] = std::move(value);
    return B_OK;
}

// Common lookup behind the Find methods and Has. It checks name, then type, then index, so the
// first failing check decides the error, and it sets *error on every path. The returned pointer
// goes stale once the field's values change.
const BMessage::Value* BMessage::_Find(const char* name, type_code type, int32 index, status_t* error) const
{
    const Field* f = _Field(name);
    if (f == nullptr) {
        *error = B_NAME_NOT_FOUND;
        return nullptr;
    }
    // B_ANY_TYPE matches a field of whatever type, so the caller must then check which alternative
    // the value holds, as FindData does.
    if (f->type != type && type != B_ANY_TYPE) {
        *error = B_BAD_TYPE;
        return nullptr;
    }
    // The negative test has to come first: cast to size_t, -1 would become a huge number.
    if (index < 0 || size_t(index) >= f->values.size()) {
        *error = B_BAD_INDEX;
        return nullptr;
    }
    *error = B_OK;
    return &f->values[size_t(index)];
}

status_t BMessage::AddInt8(const char* n, int8 v) { return _Add(n, B_INT8_TYPE, v); }
status_t BMessage::AddInt16(const char* n, int16 v) { return _Add(n, B_INT16_TYPE, v); }
status_t BMessage::AddInt32(const char* n, int32 v) { return _Add(n, B_INT32_TYPE, v); }
status_t BMessage::AddInt64(const char* n, int64 v) { return _Add(n, B_INT64_TYPE, v); }
status_t BMessage::AddFloat(const char* n, float v) { return _Add(n, B_FLOAT_TYPE, v); }
status_t BMessage::AddDouble(const char* n, double v) { return _Add(n, B_DOUBLE_TYPE, v); }
status_t BMessage::AddBool(const char* n, bool v) { return _Add(n, B_BOOL_TYPE, v); }
status_t BMessage::AddString(const char* n, const char* v) { return _Add(n, B_STRING_TYPE, std::string(v ? v : "")); }
status_t BMessage::AddString(const char* n, const std::string& v) { return _Add(n, B_STRING_TYPE, v); }
status_t BMessage::AddPoint(const char* n, BPoint v) { return _Add(n, B_POINT_TYPE, v); }
status_t BMessage::AddRect(const char* n, BRect v) { return _Add(n, B_RECT_TYPE, v); }
// Stores only the address; what it points to is neither copied nor owned.
status_t BMessage::AddPointer(const char* n, const void* v) { return _Add(n, B_POINTER_TYPE, v); }

status_t BMessage::AddMessage(const char* n, const BMessage* v)
{
    if (v == nullptr)
        return B_BAD_VALUE;
    // Takes a snapshot, so later changes to *v don't show in the field. It is const because copies
    // of the outer message share it.
    return _Add(n, B_MESSAGE_TYPE, std::make_shared<const BMessage>(*v));
}

status_t BMessage::AddData(const char* n, type_code type, const void* data, ssize_t numBytes)
{
    // Null data is accepted with a size of 0 and adds an empty block, which still counts as a
    // value.
    if (numBytes < 0 || (data == nullptr && numBytes > 0))
        return B_BAD_VALUE;
    Data d;
    d.bytes.assign(static_cast<const uint8*>(data), static_cast<const uint8*>(data) + numBytes);
    return _Add(n, type, std::move(d));
}

// Generates the Find methods whose value is copied out as it is. A failed lookup is reported
// before a null value pointer, and *value is written only on success. Nothing is converted:
// FindInt32 on an int64 field gives B_BAD_TYPE.
#define KIT_FIND(Name, Type, Code)                                           \
    status_t BMessage::Find##Name(const char* n, int32 i, Type* value) const \
    {                                                                        \
        status_t error;                                                      \
        const Value* v = _Find(n, Code, i, &error);                          \
        if (v == nullptr || value == nullptr)                                \
            return v == nullptr ? error : B_BAD_VALUE;                       \
        *value = std::get<Type>(*v);                                         \
        return B_OK;                                                         \
    }
KIT_FIND(Int8, int8, B_INT8_TYPE)
KIT_FIND(Int16, int16, B_INT16_TYPE)
KIT_FIND(Int32, int32, B_INT32_TYPE)
KIT_FIND(Int64, int64, B_INT64_TYPE)
KIT_FIND(Float, float, B_FLOAT_TYPE)
KIT_FIND(Double, double, B_DOUBLE_TYPE)
KIT_FIND(Bool, bool, B_BOOL_TYPE)
KIT_FIND(Point, BPoint, B_POINT_TYPE)
KIT_FIND(Rect, BRect, B_RECT_TYPE)
#undef KIT_FIND

status_t BMessage::FindString(const char* n, int32 i, const char** value) const
{
    status_t error;
    const Value* v = _Find(n, B_STRING_TYPE, i, &error);
    if (v == nullptr || value == nullptr)
        return v == nullptr ? error : B_BAD_VALUE;
    *value = std::get<std::string>(*v).c_str();
    return B_OK;
}

status_t BMessage::FindString(const char* n, int32 i, std::string* value) const
{
    status_t error;
    const Value* v = _Find(n, B_STRING_TYPE, i, &error);
    if (v == nullptr || value == nullptr)
        return v == nullptr ? error : B_BAD_VALUE;
    *value = std::get<std::string>(*v);
    return B_OK;
}

// Pointers are stored as const void*, so the const is cast away here; whether the target may be
// written to is for the caller to know.
status_t BMessage::FindPointer(const char* n, int32 i, void** value) const
{
    status_t error;
    const Value* v = _Find(n, B_POINTER_TYPE, i, &error);
    if (v == nullptr || value == nullptr)
        return v == nullptr ? error : B_BAD_VALUE;
    *value = const_cast<void*>(std::get<const void*>(*v));
    return B_OK;
}

// Assigns a copy, replacing both the fields and the command code of *value; changing it does not
// alter the stored message.
status_t BMessage::FindMessage(const char* n, int32 i, BMessage* value) const
{
    status_t error;
    const Value* v = _Find(n, B_MESSAGE_TYPE, i, &error);
    if (v == nullptr || value == nullptr)
        return v == nullptr ? error : B_BAD_VALUE;
    *value = *std::get<std::shared_ptr<const BMessage>>(*v);
    return B_OK;
}

// Gives a view of the bytes inside the message, not a copy. Either output may be null when it
// isn't wanted.
status_t BMessage::FindData(const char* n, type_code type, int32 i, const void** data, ssize_t* numBytes) const
{
    status_t error;
    const Value* v = _Find(n, type, i, &error);
    if (v == nullptr)
        return error;
    if (const Data* d = std::get_if<Data>(v)) {
        if (data)
            *data = d->bytes.data();
        if (numBytes)
            *numBytes = ssize_t(d->bytes.size());
        return B_OK;
    }
    if (const std::string* s = std::get_if<std::string>(v)) {
        if (data)
            *data = s->c_str();
        // Counts the terminating NUL: "abc" gives 4 bytes.
        if (numBytes)
            *numBytes = ssize_t(s->size() + 1);
        return B_OK;
    }
    // The value exists but is neither a data block nor a string, such as an int32; its bytes are
    // not exposed and the outputs stay untouched.
    return B_BAD_TYPE;
}

// The parameter d doubles as the output: Find leaves it alone on failure, so the default comes
// back without looking at the status. The other Get methods work the same way, and all read the
// value at index 0.
int32 BMessage::GetInt32(const char* n, int32 d) const
{
    FindInt32(n, &d);
    return d;
}
int64 BMessage::GetInt64(const char* n, int64 d) const
{
    FindInt64(n, &d);
    return d;
}
float BMessage::GetFloat(const char* n, float d) const
{
    FindFloat(n, &d);
    return d;
}
double BMessage::GetDouble(const char* n, double d) const
{
    FindDouble(n, &d);
    return d;
}
bool BMessage::GetBool(const char* n, bool d) const
{
    FindBool(n, &d);
    return d;
}
// Returns either a pointer into the message or the caller's own default pointer, so its lifetime
// depends on which one it was.
const char* BMessage::GetString(const char* n, const char* d) const
{
    FindString(n, &d);
    return d;
}
BPoint BMessage::GetPoint(const char* n, BPoint d) const
{
    FindPoint(n, &d);
    return d;
}
BRect BMessage::GetRect(const char* n, BRect d) const
{
    FindRect(n, &d);
    return d;
}
void* BMessage::GetPointer(const char* n, void* d) const
{
    FindPointer(n, &d);
    return d;
}

// The Replace methods without an index change the first value and leave any others in the field.
status_t BMessage::ReplaceInt8(const char* n, int8 v) { return _Replace(n, B_INT8_TYPE, 0, v); }
status_t BMessage::ReplaceInt16(const char* n, int16 v) { return _Replace(n, B_INT16_TYPE, 0, v); }
status_t BMessage::ReplaceInt32(const char* n, int32 v) { return _Replace(n, B_INT32_TYPE, 0, v); }
status_t BMessage::ReplaceInt32(const char* n, int32 i, int32 v) { return _Replace(n, B_INT32_TYPE, i, v); }
status_t BMessage::ReplaceInt64(const char* n, int64 v) { return _Replace(n, B_INT64_TYPE, 0, v); }
status_t BMessage::ReplaceFloat(const char* n, float v) { return _Replace(n, B_FLOAT_TYPE, 0, v); }
status_t BMessage::ReplaceDouble(const char* n, double v) { return _Replace(n, B_DOUBLE_TYPE, 0, v); }
status_t BMessage::ReplaceBool(const char* n, bool v) { return _Replace(n, B_BOOL_TYPE, 0, v); }
status_t BMessage::ReplaceString(const char* n, const char* v)
{
    return _Replace(n, B_STRING_TYPE, 0, std::string(v ? v : ""));
}
status_t BMessage::ReplaceString(const char* n, const std::string& v) { return _Replace(n, B_STRING_TYPE, 0, v); }
status_t BMessage::ReplacePoint(const char* n, BPoint v) { return _Replace(n, B_POINT_TYPE, 0, v); }
status_t BMessage::ReplaceRect(const char* n, BRect v) { return _Replace(n, B_RECT_TYPE, 0, v); }
status_t BMessage::ReplacePointer(const char* n, const void* v) { return _Replace(n, B_POINTER_TYPE, 0, v); }

status_t BMessage::ReplaceMessage(const char* n, const BMessage* v)
{
    if (v == nullptr)
        return B_BAD_VALUE;
    return _Replace(n, B_MESSAGE_TYPE, 0, std::make_shared<const BMessage>(*v));
}

bool BMessage::Has(const char* name, type_code type, int32 index) const
{
    status_t error;
    return _Find(name, type, index, &error) != nullptr;
}

status_t BMessage::GetInfo(const char* name, type_code* type, int32* count) const
{
    const Field* f = _Field(name);
    if (f == nullptr)
        return B_NAME_NOT_FOUND;
    if (type)
        *type = f->type;
    if (count)
        *count = int32(f->values.size());
    return B_OK;
}

// Walks the fields in order and counts just those of the wanted type. With a (int32), b (string),
// c (int32), asking for int32 at index 1 skips b and finds c. The name handed out points into the
// field itself, so adding or removing fields may invalidate it.
status_t BMessage::GetInfo(type_code type, int32 index, const char** name, type_code* typeFound,
                           int32* countFound) const
{
    if (index < 0)
        return B_BAD_INDEX;
    int32 seen = 0;
    for (const Field& f : fFields) {
        if (type != B_ANY_TYPE && f.type != type)
            continue;
        if (seen++ == index) {
            if (name)
                *name = f.name.c_str();
            if (typeFound)
                *typeFound = f.type;
            if (countFound)
                *countFound = int32(f.values.size());
            return B_OK;
        }
    }
    // No field of that type at all gives B_BAD_TYPE, and so does an empty message asked for
    // B_ANY_TYPE; fields that are too few for the index give B_BAD_INDEX.
    return seen == 0 ? B_BAD_TYPE : B_BAD_INDEX;
}

int32 BMessage::CountNames(type_code type) const
{
    int32 n = 0;
    for (const Field& f : fFields)
        if (type == B_ANY_TYPE || f.type == type)
            n++;
    return n;
}

bool BMessage::IsEmpty() const { return fFields.empty(); }

// Drops the fields but keeps the command code; IsEmpty likewise ignores it.
status_t BMessage::MakeEmpty()
{
    fFields.clear();
    return B_OK;
}

status_t BMessage::RemoveName(const char* name)
{
    const char* n = SafeName(name);
    for (auto it = fFields.begin(); it != fFields.end(); ++it) {
        if (it->name == n) {
            // Erasing invalidates the iterator, so the loop must end here; names are unique, so
            // nothing more is left to find.
            fFields.erase(it);
            return B_OK;
        }
    }
    return B_NAME_NOT_FOUND;
}

status_t BMessage::RemoveData(const char* name, int32 index)
{
    Field* f = _Field(name);
    if (f == nullptr)
        return B_NAME_NOT_FOUND;
    if (index < 0 || size_t(index) >= f->values.size())
        return B_BAD_INDEX;
    // Later values move down by one: removing index 0 from 10, 20, 30 leaves 20 at index 0. To
    // remove several, go from the highest index down.
    f->values.erase(f->values.begin() + index);
    // A field without values must not remain: its name would still be counted by CountNames and
    // stay bound to its old type.
    if (f->values.empty())
        RemoveName(name);
    return B_OK;
}

// Tests the top byte, which is the first character of a four-character code: 0x5F414243 has 0x5F,
// '_', there.
bool BMessage::IsSystem() const { return ((what >> 24) & 0xff) == '_'; }

void BMessage::PrintToStream() const
{
    // Splits the code into characters, highest byte first, so 0x41424344 prints as ABCD. A zero
    // byte ends the text early.
    char code[5] = {char(what >> 24), char(what >> 16), char(what >> 8), char(what), 0};
    std::printf("BMessage('%s') {\n", code);
    for (const Field& f : fFields) {
        for (const Value& v : f.values) {
            std::printf("        %s = ", f.name.c_str());
            // The branch is chosen at compile time for each alternative. The order matters for
            // bool, which is also an integral type and would otherwise print as a number. Nested
            // messages, data blocks and shared objects fall through to "(data)".
            std::visit(
                [](const auto& x) {
                    using T = std::decay_t<decltype(x)>;
                    if constexpr (std::is_same_v<T, std::string>)
                        std::printf("string(\"%s\")\n", x.c_str());
                    else if constexpr (std::is_same_v<T, BPoint>)
                        std::printf("BPoint(x:%.1f, y:%.1f)\n", x.x, x.y);
                    else if constexpr (std::is_same_v<T, BRect>)
                        std::printf("BRect(l:%.1f, t:%.1f, r:%.1f, b:%.1f)\n", x.left, x.top, x.right, x.bottom);
                    else if constexpr (std::is_same_v<T, bool>)
                        std::printf("bool(%s)\n", x ? "true" : "false");
                    else if constexpr (std::is_same_v<T, float> || std::is_same_v<T, double>)
                        std::printf("%g\n", double(x));
                    else if constexpr (std::is_same_v<T, const void*>)
                        std::printf("pointer(%p)\n", x);
                    else if constexpr (std::is_integral_v<T>)
                        std::printf("int(%lld)\n", static_cast<long long>(x));
                    else
                        std::printf("(data)\n");
                },
                v);
        }
    }
    std::printf("}\n");
}
