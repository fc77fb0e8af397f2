/*
 * Run takes one byte per step and hands it to TextStep when it is below 128 and to ListStep
 * otherwise. A text step changes a cString and a std::string alike, and Run compares them
 * afterwards; a list step changes a cSearchableList and a plain vector of the same objects, which
 * CheckList compares. Expected results come from CText, Mid, Printed and NextName, which work on
 * std::string and snprintf alone. The vector owns the objects and the list only points at them, so
 * an object leaves the list before it is deleted.
 */
#pragma once
// Fuzz harness of cString and cSearchableList: the input is a program of text
// operations (assignments and appends, also of the string's own tail, lengths,
// substrings with any bounds, comparisons, number formatting with any width
// and precision) checked against std::string and printf, and of list
// operations with arbitrary names (insertions that renumber, removals,
// lookups, the priority view) checked against a sorted set of names and an
// independent count-up of trailing digits.
#include <algorithm>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "source/base/cSearchableList.h"
#include "source/base/cString.h"
#include "tests/fuzz/cFuzzSupport.h"

// Nothing is kept between inputs: the string, the list and their models live inside Run.
class cTextFuzz
{
public:
    void Run(const uint8_t* data, size_t size)
    {
        // Made before the inner block and checked after it, since the text, the model and the
        // vector still hold memory until that block ends.
        cFuzzHeapCheck heap;
        {
            cFuzzReader reader(data, size);
            cString text;
            std::string model;
            cSearchableList list;
            std::vector<cSearchable*> objects;
            int steps = 0;
            // The step limit bounds the time of one input, as CheckList walks the whole list after
            // each list step.
            while (!reader.AtEnd() && steps++ < 512)
            {
                uint8_t operation = reader.Byte();
                // Tested before the step, so a string of 65536 bytes can still double to 131072
                // and is emptied only when the next step begins.
                if (model.size() > (size_t(1) << 16))
                {
                    // Appending its own text doubles a string: kept small, so an input stays quick.
                    text.SetLength(0);
                    // Emptied together with the string, because the comparison after the step
                    // needs both to start out equal.
                    model.clear();
                }
                if (operation < 128)
                {
                    TextStep(operation, reader, text, model);
                    // The model can hold NULs (operation 4 appends any byte), so the comparison
                    // covers the stored bytes and does not end at the first NUL.
                    QORRIN_FUZZ_CHECK(FuzzBytes(text) == model, "text differs from the model");
                    QORRIN_FUZZ_CHECK(text.GetText()[text.GetStoredLength()] == '\0', "text not terminated");
                }
                else
                {
                    ListStep(operation, reader, list, objects);
                    CheckList(list, objects);
                }
            }
            // The list lets go of its pointers first, so it never holds a deleted object.
            list.Clear();
            for (cSearchable* object : objects)
            {
                delete object;
            }
        }
        heap.Check();
    }

    // "Body9" -> "Body10", "x" -> "x1", "" -> "1", counted on the decimal digits.
    static std::string NextName(const std::string& name)
    {
        // The digits are counted up as text and never converted to a number, so a run of any
        // length cannot overflow.
        size_t runStart = name.size();
        while (runStart > 0 && name[runStart - 1] >= '0' && name[runStart - 1] <= '9')
        {
            --runStart;
        }
        std::string digits = name.substr(runStart);
        // The first carry is the one being added. "a099" turns both nines into 0, then 0 + 1 = 1
        // ends the carry, giving "a100" with the width kept.
        int carry = 1;
        for (size_t index = digits.size(); index-- > 0 && carry;)
        {
            int digit = digits[index] - '0' + carry;
            carry = digit / 10;
            digits[index] = char('0' + digit % 10);
        }
        // A carry is left when the digits were all nines or there were none: "99" has become "00"
        // and turns into "100", and an empty run turns into "1".
        if (carry)
        {
            digits.insert(digits.begin(), '1');
        }
        return name.substr(0, runStart) + digits;
    }

private:
    // Up to the first NUL, as a C string.
    static std::string CText(const std::string& bytes) { return bytes.substr(0, bytes.find('\0')); }

    // What Mid promises: the part of [start, start + count) inside the stored text.
    static std::string Mid(const std::string& model, int64_t start, int64_t count)
    {
        // The part before the text uses up count: start -2 and count 5 on "abcdef" become start 0
        // and count 3, "abc". In 64 bits the sum cannot overflow for any two ints.
        if (start < 0)
        {
            count += start;
            start = 0;
        }
        int64_t length = int64_t(model.size());
        start = std::min(start, length);
        // Comparing with length - start avoids adding start and count. A count that is still
        // negative gives an empty text.
        count = std::min(count, length - start);
        return count <= 0 ? std::string() : model.substr(size_t(start), size_t(count));
    }

    // Prints in full, then cuts to kFormatBufferSize - 1 characters, the longest text FromFloat
    // may return.
    static std::string Printed(const char* format, int width, int precision, double value)
    {
        char buffer[4096];
        std::snprintf(buffer, sizeof(buffer), format, width, precision, value);
        return std::string(buffer).substr(0, kFormatBufferSize - 1);
    }

    // A case that changes text must change model the same way, as Run compares them after the
    // step; a case that only asks something checks the answer itself.
    static void TextStep(uint8_t operation, cFuzzReader& reader, cString& text, std::string& model)
    {
        // Byte 20 picks case 6, for example. The 128 byte values do not divide evenly by 14, so
        // cases 0 and 1 get ten values and the others nine.
        switch (operation % 14)
        {
        case 0:
        {
            std::string source = CText(reader.Text());
            text.Assign(source.c_str());
            model = source;
            break;
        }
        case 1:
        {
            // The string's own tail, which Assign must read before it reuses the buffer.
            int offset = model.empty() ? 0 : int(reader.Byte() % (model.size() + 1));
            // The tail is taken from the model before the call. An offset equal to the size points
            // at the terminator and gives an empty tail.
            std::string tail = CText(model.substr(size_t(offset)));
            text.Assign(text.GetText() + offset);
            model = tail;
            break;
        }
        case 2:
        {
            std::string source = CText(reader.Text());
            text.Append(source.c_str());
            model += source;
            break;
        }
        case 3:
        {
            int offset = model.empty() ? 0 : int(reader.Byte() % (model.size() + 1));
            std::string tail = CText(model.substr(size_t(offset)));
            text.Append(text.GetText() + offset);
            model += tail;
            break;
        }
        case 4:
        {
            // This is the one step that can put a NUL inside the text; the other sources are cut
            // at their first NUL.
            char character = char(reader.Byte());
            text.Append(character);
            model += character;
            break;
        }
        case 5:
        {
            // Lengths run from -50 to 549; zero and below must empty the string.
            int length = int(reader.U16() % 600) - 50;
            int old = int(model.size());
            text.SetLength(length);
            if (length <= 0)
            {
                model.clear();
                break;
            }
            if (length > old)
            {
                // Growing promises nothing about the new bytes, so they are filled here with the
                // letter the model is resized with: from 3 to 10, seven bytes at offset 3.
                std::memset(text.GetBuffer() + old, 'g', size_t(length - old));
            }
            model.resize(size_t(length), 'g');
            break;
        }
        case 6:
        {
            int start = reader.I32();
            int count = reader.I32();
            QORRIN_FUZZ_CHECK(FuzzBytes(text.Mid(start, count)) == Mid(model, start, count), "Mid");
            break;
        }
        case 7:
        {
            int count = int(reader.Byte()) - 128;
            // Right and the open-ended Mid count from the first NUL, not from the stored length.
            int64_t length = int64_t(CText(model).size());
            QORRIN_FUZZ_CHECK(FuzzBytes(text.Left(count)) == Mid(model, 0, count), "Left");
            // With length 3 and count 5 the start is -2, which the model's Mid trims to the whole
            // text; a negative count gives an empty one.
            QORRIN_FUZZ_CHECK(FuzzBytes(text.Right(count)) == Mid(model, length - count, count), "Right");
            QORRIN_FUZZ_CHECK(FuzzBytes(text.Mid(count)) == Mid(model, count, length - count), "Mid to the end");
            break;
        }
        case 8:
        {
            std::string other = reader.Text();
            cString copy = FuzzString(other);
            bool sameC = std::strcmp(text.GetText(), other.c_str()) == 0;
            QORRIN_FUZZ_CHECK(text.Equals(other.c_str()) == sameC, "Equals of a C text");
            // Two cStrings are equal when their stored lengths and their texts up to the first NUL
            // agree: "a", NUL, "b" equals "a", NUL, "c", but not "a" alone.
            bool same = model.size() == other.size() && CText(model) == CText(other);
            QORRIN_FUZZ_CHECK(text.Equals(copy) == same, "Equals of a cString");
            // The left side keeps its bytes after a NUL, while the right side adds only its text
            // up to one.
            QORRIN_FUZZ_CHECK(FuzzBytes(text + copy) == model + CText(other), "Concat");
            break;
        }
        case 9:
        {
            int value = reader.I32();
            int width = int(int8_t(reader.Byte())) * 3;
            cString formatted = cString::FromInt(value, width);
            // Widths are multiples of 3 from -384 to 381; those up to 252 either way are compared
            // with printf, and beyond that only the length limit is checked.
            if (width > -255 && width < 255)
            {
                char buffer[600];
                // A negative width asks for zero padding: 42 at width -6 is "000042", at width 6
                // it has four spaces in front.
                std::snprintf(buffer, sizeof(buffer), width >= 0 ? "%*d" : "%0*d", width >= 0 ? width : -width,
                              value);
                QORRIN_FUZZ_CHECK(FuzzBytes(formatted) == buffer, "FromInt");
            }
            QORRIN_FUZZ_CHECK(formatted.GetStoredLength() < kFormatBufferSize, "FromInt length");
            break;
        }
        case 10:
        {
            float value = reader.Float();
            int width = int(int8_t(reader.Byte())) * 3;
            int precision = int(int8_t(reader.Byte())) * 3;
            cString formatted = cString::FromFloat(value, width, precision);
            if (width > -255 && width < 255 && precision >= 0 && precision < 255)
            {
                // Unlike in FromInt, a negative width here pads on the right, as printf's "*"
                // does: 1.5 at width -6 and precision 2 is "1.50" and two spaces.
                QORRIN_FUZZ_CHECK(FuzzBytes(formatted) == Printed("%*.*f", width, precision, double(value)),
                                  "FromFloat");
            }
            QORRIN_FUZZ_CHECK(formatted.GetStoredLength() < kFormatBufferSize, "FromFloat length");
            break;
        }
        case 11:
        {
            std::string piece = CText(reader.Text());
            int number = reader.I32();
            cString formatted = cString::Format("%s|%d|%s", piece.c_str(), number, text.GetText());
            // Compared at full length: Format must not cut its result at kFormatBufferSize.
            QORRIN_FUZZ_CHECK(FuzzBytes(formatted) == piece + "|" + std::to_string(number) + "|" + CText(model), "Format");
            break;
        }
        case 12:
        {
            cString copy(text);
            cString moved(static_cast<cString&&>(copy));
            // A moved-from string must be empty; assigning the moved one back leaves the model
            // valid as it is.
            QORRIN_FUZZ_CHECK(FuzzBytes(moved) == model && copy.IsEmpty(), "copy and move");
            text = moved;
            break;
        }
        default:
        {
            QORRIN_FUZZ_CHECK(text.GetLength() == int(CText(model).size()), "GetLength");
            break;
        }
        }
    }

    static void ListStep(uint8_t operation, cFuzzReader& reader, cSearchableList& list, std::vector<cSearchable*>& objects)
    {
        switch (operation % 8)
        {
        case 0:
        case 1:
        {
            if (objects.size() >= 400)
            {
                break;
            }
            std::string name = CText(reader.Text());
            std::string expected = name;
            auto taken = [&](const std::string& candidate) {
                return std::any_of(objects.begin(), objects.end(), [&](cSearchable* object) {
                    return object->GetName().Equals(candidate.c_str());
                });
            };
            // Counts up until a name is free: with "x" and "x1" in the list, another "x" is
            // expected as "x2". It ends because the names do not repeat and the list is finite.
            while (taken(expected))
            {
                expected = NextName(expected);
            }
            auto* object = QNEW cSearchable();
            if (reader.Byte() % 2)
            {
                object->SetFloatPriority(reader.Float());
            }
            else
            {
                object->SetPriority(reader.I32());
            }
            // Both ways of adding, naming first or naming on insertion, must renumber alike.
            if (operation % 8 == 0)
            {
                object->SetName(name.c_str());
                list.Add(object);
            }
            else
            {
                list.AddNamed(object, name.c_str());
            }
            objects.push_back(object);
            QORRIN_FUZZ_CHECK(object->GetName().Equals(expected.c_str()), "renumbered '" + name + "' as '" +
                                                                              object->GetName().GetText() +
                                                                              "', expected '" + expected + "'");
            break;
        }
        case 2:
        {
            if (objects.empty())
            {
                break;
            }
            size_t index = reader.Byte() % objects.size();
            list.Remove(objects[index]);
            delete objects[index];
            objects.erase(objects.begin() + long(index));
            break;
        }
        case 3:
        {
            std::string name = CText(reader.Text());
            // Kept before the removal, because RemoveByName only unlinks the object and it is
            // deleted here.
            cSearchable* found = list.Find(name.c_str());
            auto named = std::find_if(objects.begin(), objects.end(),
                                      [&](cSearchable* object) { return object->GetName().Equals(name.c_str()); });
            QORRIN_FUZZ_CHECK(found == (named != objects.end() ? *named : nullptr), "Find '" + name + "'");
            list.RemoveByName(name.c_str());
            if (found != nullptr)
            {
                delete found;
                objects.erase(std::find(objects.begin(), objects.end(), found));
            }
            break;
        }
        case 4:
        {
            std::string name = CText(reader.Text());
            cString next(name.c_str());
            cSearchableList::NextUniqueName(next);
            QORRIN_FUZZ_CHECK(FuzzBytes(next) == NextName(name), "NextUniqueName of '" + name + "'");
            break;
        }
        case 5:
        {
            list.SortByPriority();
            for (int index = 0; index < list.GetCount(); ++index)
            {
                QORRIN_FUZZ_CHECK(list.GetByPriority(index) != nullptr, "priority view");
            }
            break;
        }
        case 6:
        {
            list.EnablePriorityOrder();
            break;
        }
        default:
        {
            std::string name = CText(reader.Text());
            int index = list.FindIndex(name.c_str());
            // A missing name may give any place up to and including the count; -1 is accepted only
            // from an empty list.
            QORRIN_FUZZ_CHECK(index >= (list.GetCount() == 0 ? -1 : 0) && index <= list.GetCount(), "FindIndex");
            break;
        }
        }
    }

    static void CheckList(const cSearchableList& list, const std::vector<cSearchable*>& objects)
    {
        QORRIN_FUZZ_CHECK(list.GetCount() == int(objects.size()), "list count");
        std::set<std::string> names;
        for (int index = 0; index < list.GetCount(); ++index)
        {
            names.insert(list.Get(index)->GetName().GetText());
            if (index > 0)
            {
                // Strictly ascending neighbours prove order and uniqueness at once. The order is
                // by bytes, so "x10" comes before "x2".
                QORRIN_FUZZ_CHECK(std::strcmp(list.Get(index - 1)->GetName().GetText(), list.Get(index)->GetName().GetText()) < 0,
                                  "list out of order or not unique");
            }
            // Looking up each entry's own name must lead back to that very object.
            QORRIN_FUZZ_CHECK(list.Find(list.Get(index)->GetName()) == list.Get(index), "an entry is not found");
        }
        if (list.IsPriorityOrderEnabled())
        {
            QORRIN_FUZZ_CHECK(list.GetPriorityView().GetCount() == list.GetCount(), "priority view count");
        }
    }
};
