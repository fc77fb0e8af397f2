#pragma once
// One named, numbered value of a module: a list of floats or one text. Scripts
// set it with "sp" and print it with "pp" and "lp"; cModule::Save writes it
// back. The key under which the module's list files it is the inherited name;
// the inherited integer priority is its save priority. Module code normally goes
// through cModule's property operations, which add the update and commit hooks;
// those hooks use the accessors here directly.
// Every module holds a dozen of these, so one is kept small: the name is the list key
// alone, and up to four values (a number, a position, a colour) live in the property
// itself; only a longer list takes a buffer of its own.
#include <cstdint>

#include "source/base/cArray.h"
#include "source/base/cSearchable.h"
#include "source/base/cVector.h"

class cProperty : public cSearchable
{
public:
    explicit cProperty(bool isString);
    ~cProperty() override;

    // Registration sets the own name and id (the module sets key, priority and default).
    void SetNameAndId(const cString& newName, int newId);

    int GetId() const { return id; }
    // The property's name ("Property" until registration); the list files it under the same.
    const cString& GetName() const { return name; }
    bool IsString() const { return isString; }
    bool IsLocked() const { return locked; }
    int GetCount() const { return count; }
    // 0 at or past the count; never grows the values.
    float GetValue(int index) const;
    // The first three values; a missing one reads 0.
    cVector GetVector() const;
    const cString& GetText() const { return text; }

    // Grows the values to index + 1 first (new ones 0). A negative index does nothing.
    void SetValue(int index, float value);
    // Grows to at least three values and sets the first three.
    void SetVector(float x, float y, float z);
    void SetVector(const cVector& vector) { SetVector(vector.x, vector.y, vector.z); }
    void SetText(const cString& newText) { text.Assign(newText); }
    // No values: the next SetValue(i) grows from nothing again, so a list of values written
    // one by one does not keep the tail of an older, longer one.
    void ClearValues() { count = 0; }
    // Permanent.
    void Lock() { locked = true; }

private:
    static constexpr int kInlineValues = 4;

    // Where the values are: inline while they fit, else the spilled buffer, which then holds
    // all of them and is kept for a later, shorter list.
    float* Values() { return spilled.GetCount() > 0 ? spilled.begin() : inlineValues; }
    const float* Values() const { return spilled.GetCount() > 0 ? spilled.begin() : inlineValues; }
    // Makes room for newCount values, the new ones 0.
    void GrowTo(int newCount);

    int32_t id = 0;
    int32_t count = 0;
    float inlineValues[kInlineValues] = {};
    cArray<float> spilled;
    cString text;
    bool isString;
    bool locked = false;
};
