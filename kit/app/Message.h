// BMessage: a command code (`what`) and named fields, each holding one or more values of one type.
// Copying a message copies its fields. A message is not thread-safe; a message posted to a looper is a copy
// owned by that looper.
//
// Input messages that the kit sends to windows carry:
//   B_MOUSE_DOWN / B_MOUSE_UP / B_MOUSE_MOVED: "when" (int64), "where" (BPoint, in the coordinates of the
//     view that receives it; "be:window_where" in the window's), "screen_where" (BPoint), "buttons" (int32),
//     "modifiers" (int32), B_MOUSE_DOWN also "clicks" (int32, 1 for a single click, 2 for a double ...),
//     B_MOUSE_MOVED also "be:transit" (int32) while routed to a view.
//   B_MOUSE_WHEEL_CHANGED: "when", "be:wheel_delta_x", "be:wheel_delta_y" (float; positive is down/right),
//     "modifiers", "where".
//   B_KEY_DOWN / B_KEY_UP: "when", "bytes" (string, UTF-8 of the key or one of the key codes of
//     InterfaceDefs.h), "byte" (int8, first byte), "key" (int32, B_F1_KEY... for function keys, else the
//     display's key code), "raw_char" (int32), "modifiers" (int32), "be:key_repeat" (int32) on repeats.
//   B_WINDOW_RESIZED: "width", "height" (float); B_WINDOW_MOVED: "where" (BPoint); B_WINDOW_ACTIVATED:
//     "active" (bool); B_MINIMIZE: "minimize" (bool); B_ZOOM: nothing.
#pragma once

#include <AppDefs.h>
#include <Point.h>
#include <Rect.h>
#include <SupportDefs.h>

#include <memory>
#include <string>
#include <typeinfo>
#include <variant>
#include <vector>

class BHandler;
class BLooper;

class BMessage {
public:
    uint32 what = 0;

    BMessage();
    explicit BMessage(uint32 what);
    BMessage(const BMessage& other);
    BMessage& operator=(const BMessage& other);
    virtual ~BMessage();

    // Adding appends a value to the field of that name, creating it; a field keeps one type, so adding a
    // value of another type to an existing name fails with B_BAD_TYPE.
    status_t AddInt8(const char* name, int8 value);
    status_t AddInt16(const char* name, int16 value);
    status_t AddInt32(const char* name, int32 value);
    status_t AddInt64(const char* name, int64 value);
    status_t AddUInt32(const char* name, uint32 value) { return AddInt32(name, int32(value)); }
    status_t AddFloat(const char* name, float value);
    status_t AddDouble(const char* name, double value);
    status_t AddBool(const char* name, bool value);
    status_t AddString(const char* name, const char* value); // null adds ""
    status_t AddString(const char* name, const std::string& value);
    status_t AddPoint(const char* name, BPoint value);
    status_t AddRect(const char* name, BRect value);
    status_t AddPointer(const char* name, const void* value);
    status_t AddMessage(const char* name, const BMessage* value);
    status_t AddData(const char* name, type_code type, const void* data, ssize_t numBytes);
    // Kit extension for messages within the process: a field (B_SHARED_TYPE) that shares ownership of
    // an object of type T. Copies of the message share the object, which is released with the last of
    // them, so an object posted to a looper that is gone, or left in a queue at its end, is never lost.
    template <class T> status_t AddShared(const char* name, std::shared_ptr<T> object)
    {
        return _AddShared(name, std::shared_ptr<const void>(std::move(object)), typeid(T));
    }

    // Finding fails with B_NAME_NOT_FOUND (no such field), B_BAD_TYPE (other type) or B_BAD_INDEX, and then
    // leaves *value untouched.
    status_t FindInt8(const char* name, int8* value) const { return FindInt8(name, 0, value); }
    status_t FindInt8(const char* name, int32 index, int8* value) const;
    status_t FindInt16(const char* name, int16* value) const { return FindInt16(name, 0, value); }
    status_t FindInt16(const char* name, int32 index, int16* value) const;
    status_t FindInt32(const char* name, int32* value) const { return FindInt32(name, 0, value); }
    status_t FindInt32(const char* name, int32 index, int32* value) const;
    status_t FindUInt32(const char* name, uint32* value) const
    {
        return FindInt32(name, 0, reinterpret_cast<int32*>(value));
    }
    status_t FindInt64(const char* name, int64* value) const { return FindInt64(name, 0, value); }
    status_t FindInt64(const char* name, int32 index, int64* value) const;
    status_t FindFloat(const char* name, float* value) const { return FindFloat(name, 0, value); }
    status_t FindFloat(const char* name, int32 index, float* value) const;
    status_t FindDouble(const char* name, double* value) const { return FindDouble(name, 0, value); }
    status_t FindDouble(const char* name, int32 index, double* value) const;
    status_t FindBool(const char* name, bool* value) const { return FindBool(name, 0, value); }
    status_t FindBool(const char* name, int32 index, bool* value) const;
    // The pointer stays valid while the message lives and the field is not changed.
    status_t FindString(const char* name, const char** value) const { return FindString(name, 0, value); }
    status_t FindString(const char* name, int32 index, const char** value) const;
    status_t FindString(const char* name, std::string* value) const { return FindString(name, 0, value); }
    status_t FindString(const char* name, int32 index, std::string* value) const;
    status_t FindPoint(const char* name, BPoint* value) const { return FindPoint(name, 0, value); }
    status_t FindPoint(const char* name, int32 index, BPoint* value) const;
    status_t FindRect(const char* name, BRect* value) const { return FindRect(name, 0, value); }
    status_t FindRect(const char* name, int32 index, BRect* value) const;
    status_t FindPointer(const char* name, void** value) const { return FindPointer(name, 0, value); }
    status_t FindPointer(const char* name, int32 index, void** value) const;
    status_t FindMessage(const char* name, BMessage* value) const { return FindMessage(name, 0, value); }
    status_t FindMessage(const char* name, int32 index, BMessage* value) const;
    status_t FindData(const char* name, type_code type, const void** data, ssize_t* numBytes) const
    {
        return FindData(name, type, 0, data, numBytes);
    }
    status_t FindData(const char* name, type_code type, int32 index, const void** data, ssize_t* numBytes) const;
    // The object of a B_SHARED_TYPE field when it was added as exactly a T; null otherwise.
    template <class T> std::shared_ptr<T> FindShared(const char* name, int32 index = 0) const
    {
        return std::static_pointer_cast<T>(std::const_pointer_cast<void>(_FindShared(name, index, typeid(T))));
    }

    // The value or the default when it cannot be found.
    int32 GetInt32(const char* name, int32 defaultValue) const;
    int64 GetInt64(const char* name, int64 defaultValue) const;
    float GetFloat(const char* name, float defaultValue) const;
    double GetDouble(const char* name, double defaultValue) const;
    bool GetBool(const char* name, bool defaultValue = false) const;
    const char* GetString(const char* name, const char* defaultValue = nullptr) const;
    BPoint GetPoint(const char* name, BPoint defaultValue) const;
    BRect GetRect(const char* name, BRect defaultValue) const;
    void* GetPointer(const char* name, void* defaultValue = nullptr) const;

    // Replacing sets the value at index of an existing field of the same type.
    status_t ReplaceInt8(const char* name, int8 value);
    status_t ReplaceInt16(const char* name, int16 value);
    status_t ReplaceInt32(const char* name, int32 value);
    status_t ReplaceInt32(const char* name, int32 index, int32 value);
    status_t ReplaceInt64(const char* name, int64 value);
    status_t ReplaceFloat(const char* name, float value);
    status_t ReplaceDouble(const char* name, double value);
    status_t ReplaceBool(const char* name, bool value);
    status_t ReplaceString(const char* name, const char* value);
    status_t ReplaceString(const char* name, const std::string& value);
    status_t ReplacePoint(const char* name, BPoint value);
    status_t ReplaceRect(const char* name, BRect value);
    status_t ReplacePointer(const char* name, const void* value);
    status_t ReplaceMessage(const char* name, const BMessage* value);

    bool HasInt8(const char* name, int32 index = 0) const { return Has(name, B_INT8_TYPE, index); }
    bool HasInt16(const char* name, int32 index = 0) const { return Has(name, B_INT16_TYPE, index); }
    bool HasInt32(const char* name, int32 index = 0) const { return Has(name, B_INT32_TYPE, index); }
    bool HasInt64(const char* name, int32 index = 0) const { return Has(name, B_INT64_TYPE, index); }
    bool HasFloat(const char* name, int32 index = 0) const { return Has(name, B_FLOAT_TYPE, index); }
    bool HasDouble(const char* name, int32 index = 0) const { return Has(name, B_DOUBLE_TYPE, index); }
    bool HasBool(const char* name, int32 index = 0) const { return Has(name, B_BOOL_TYPE, index); }
    bool HasString(const char* name, int32 index = 0) const { return Has(name, B_STRING_TYPE, index); }
    bool HasPoint(const char* name, int32 index = 0) const { return Has(name, B_POINT_TYPE, index); }
    bool HasRect(const char* name, int32 index = 0) const { return Has(name, B_RECT_TYPE, index); }
    bool HasPointer(const char* name, int32 index = 0) const { return Has(name, B_POINTER_TYPE, index); }
    bool HasMessage(const char* name, int32 index = 0) const { return Has(name, B_MESSAGE_TYPE, index); }
    bool Has(const char* name, type_code type, int32 index = 0) const;

    // Field info: type and number of values of a name; or the name, type and count of the index-th field
    // of a type (B_ANY_TYPE for any), fields counted in the order they were first added.
    status_t GetInfo(const char* name, type_code* type, int32* count = nullptr) const;
    status_t GetInfo(type_code type, int32 index, const char** name, type_code* typeFound,
                     int32* countFound = nullptr) const;
    int32 CountNames(type_code type = B_ANY_TYPE) const;
    bool IsEmpty() const;
    status_t MakeEmpty();
    status_t RemoveName(const char* name);
    status_t RemoveData(const char* name, int32 index = 0);

    // Drag and drop between views is not supported: a message is never dropped.
    bool WasDropped() const { return false; }
    bool IsSourceWaiting() const { return false; }
    bool IsSystem() const;

    void PrintToStream() const;

private:
    struct Data {
        std::vector<uint8> bytes;
    };
    struct Shared {
        std::shared_ptr<const void> object;
        const std::type_info* type;
    };
    using Value = std::variant<int8, int16, int32, int64, float, double, bool, std::string, BPoint, BRect, const void*,
                               std::shared_ptr<const BMessage>, Data, Shared>;
    struct Field {
        std::string name;
        type_code type;
        std::vector<Value> values;
    };

    status_t _Add(const char* name, type_code type, Value value);
    status_t _AddShared(const char* name, std::shared_ptr<const void> object, const std::type_info& type);
    std::shared_ptr<const void> _FindShared(const char* name, int32 index, const std::type_info& type) const;
    status_t _Replace(const char* name, type_code type, int32 index, Value value);
    const Value* _Find(const char* name, type_code type, int32 index, status_t* error) const;
    const Field* _Field(const char* name) const;
    Field* _Field(const char* name);

    std::vector<Field> fFields;
};
