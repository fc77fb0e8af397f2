/*
 * Checks cCommand against independent readings of the same text, through static functions that
 * keep nothing between inputs. ReferenceFloat and ReferenceHex supply the numbers CheckValues
 * expects. Words flattens a command into strings that compare whole, and Quote turns such words
 * back into a line, which both the round trip and the defaults check parse again. The tags, ids
 * and flags that Run passes to Parse are repeated as literals in the later checks, so they must
 * change together.
 */
#pragma once
// Fuzz harness of the command-line tokeniser: one line and one prototype, cut
// apart at the first "\n" of the input. Checks that every argument's values
// are those of the C library's readers on the same text, that the words come
// back unchanged when written out again with quotes, that a reused command
// gives what a fresh one gives, and what ApplyDefaults promises.
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/core/cCommand.h"
#include "tests/fuzz/cFuzzSupport.h"

class cCommandFuzz
{
public:
    void Run(const uint8_t* data, size_t size)
    {
        // Made before anything else in the run; the inner block then destroys every string and
        // command before Check is called, so none of them is still allocated at that point.
        cFuzzHeapCheck heap;
        {
            std::vector<std::string> parts = SplitFuzzInput(data, size, "\n", 2);
            const std::string& line = parts[0];
            // Input without a newline still gets a prototype with two arguments, so a bare word as
            // the line has both "1" and "FF" to take over.
            std::string prototypeLine = parts.size() > 1 ? parts[1] : std::string("proto 1 FF");

            cCommand command;
            command.Parse(line.data(), int(line.size()), "TAG", 7, false);
            CheckValues(command);
            CheckRoundTrip(command);

            // A command object is reused line after line: the old words must not leak into the new ones.
            cCommand reused;
            // Tag, id and flag all differ from those of the next call, so one that Parse failed to
            // replace shows up in CheckSame.
            reused.Parse(prototypeLine.data(), int(prototypeLine.size()), "OTHER", 1, true);
            reused.Parse(line.data(), int(line.size()), "TAG", 7, false);
            CheckSame(command, reused);

            cCommand prototype;
            prototype.Parse(prototypeLine.data(), int(prototypeLine.size()), "PROTO", 42, true);
            CheckValues(prototype);
            CheckDefaults(command, prototype);
        }
        heap.Check();
    }

    // The longest leading decimal number (after blanks and a sign), read by strtod.
    static float ReferenceFloat(const std::string& text)
    {
        size_t position = 0;
        // strchr also finds the terminating NUL of its list, so a NUL in the text would pass for a
        // blank without the separate test.
        while (position < text.size() && std::strchr(" \t\r\n", text[position]) != nullptr && text[position] != '\0')
        {
            position++;
        }
        bool negative = false;
        if (position < text.size() && (text[position] == '+' || text[position] == '-'))
        {
            negative = text[position] == '-';
            position++;
        }
        // Only digits, a point and an exponent are copied, which keeps strtod from reading forms
        // it knows by itself: "0x10" stops at the x and gives 0, and "inf" has no digits at all.
        std::string number;
        size_t digits = 0;
        while (position < text.size() && IsDigit(text[position]))
        {
            number += text[position++];
            digits++;
        }
        if (position < text.size() && text[position] == '.')
        {
            number += text[position++];
            while (position < text.size() && IsDigit(text[position]))
            {
                number += text[position++];
                digits++;
            }
        }
        // Digits count on both sides of the point, so ".5" and "5." are numbers while "." and "-"
        // give 0.
        if (digits == 0)
        {
            return 0.0f;
        }
        // A D marks an exponent as well as an E and is rewritten for strtod: "1d3" becomes "1e3",
        // which is 1000.
        if (position < text.size() && std::strchr("eEdD", text[position]) != nullptr && text[position] != '\0')
        {
            std::string exponent = "e";
            size_t at = position + 1;
            if (at < text.size() && (text[at] == '+' || text[at] == '-'))
            {
                exponent += text[at++];
            }
            size_t exponentDigits = 0;
            while (at < text.size() && IsDigit(text[at]))
            {
                exponent += text[at++];
                exponentDigits++;
            }
            // An exponent without digits is dropped whole, so "2e+" reads as 2.
            if (exponentDigits > 0)
            {
                number += exponent;
            }
        }
        double value = std::strtod(number.c_str(), nullptr);
        return float(negative ? -value : value);
    }

    // strtoul base 16 as a 32-bit unsigned long reads it.
    static uint32_t ReferenceHex(const std::string& text)
    {
        std::string copy(text.c_str());  // the C reader stops at a NUL
        size_t position = 0;
        while (position < copy.size() && std::strchr(" \t\n\v\f\r", copy[position]) != nullptr)
        {
            position++;
        }
        bool negative = false;
        if (position < copy.size() && (copy[position] == '+' || copy[position] == '-'))
        {
            negative = copy[position] == '-';
            position++;
        }
        // strtoull would skip blanks and take a sign of its own, so what follows the first sign
        // must be a hex digit: "--1" and "+ 1" give 0. A "0x" prefix passes, as it starts with a
        // digit.
        if (position >= copy.size() || std::strchr("0123456789abcdefABCDEF", copy[position]) == nullptr)
        {
            return 0;
        }
        // strtoull sets errno only on failure, so an old ERANGE would otherwise be taken for this
        // call's.
        errno = 0;
        unsigned long long magnitude = std::strtoull(copy.c_str() + position, nullptr, 16);
        // The read is 64 bits wide, so the 32-bit limit is applied here. "100000000" gives
        // 0xFFFFFFFF, and so does "-100000000", since the sign is ignored on overflow.
        if (errno == ERANGE || magnitude > 0xFFFFFFFFull)
        {
            return 0xFFFFFFFFu;
        }
        uint32_t value = uint32_t(magnitude);
        // A minus sign wraps modulo 2^32: "-1" gives 0xFFFFFFFF and "-FF" gives 0xFFFFFF01.
        return negative ? uint32_t(0u - value) : value;
    }

private:
    static bool IsDigit(char c) { return c >= '0' && c <= '9'; }

    static std::vector<std::string> Words(const cCommand& command)
    {
        // The name comes first, so the list is never empty and argument n sits at n + 1.
        std::vector<std::string> words{FuzzBytes(command.GetName())};
        for (int index = 0; index < command.GetArgCount(); ++index)
        {
            words.push_back(FuzzBytes(command.GetArg(index).GetText()));
        }
        return words;
    }

    static void CheckValues(const cCommand& command)
    {
        for (int index = 0; index < command.GetArgCount(); ++index)
        {
            const cCommandArg& argument = command.GetArg(index);
            std::string text = FuzzBytes(argument.GetText());
            float expected = ReferenceFloat(text);
            // NaN is unequal to itself, so two NaN values are accepted as a match separately.
            QORRIN_FUZZ_CHECK(argument.GetFloat() == expected || (std::isnan(expected) && std::isnan(argument.GetFloat())),
                              "float of '" + text + "'");
            QORRIN_FUZZ_CHECK(argument.GetUnsigned() == ReferenceHex(text), "hex of '" + text + "'");
        }
        // Reading just outside the range, at the count or at -1, must give an empty argument, and
        // even an empty line must leave the command a name.
        QORRIN_FUZZ_CHECK(command.GetArg(command.GetArgCount()).GetText().IsEmpty(), "argument past the end");
        QORRIN_FUZZ_CHECK(command.GetArg(-1).GetText().IsEmpty(), "argument before the start");
        QORRIN_FUZZ_CHECK(!command.GetName().IsEmpty(), "empty command name");
    }

    // A word written so that it reads back as itself, or false when no quote can hold it.
    static bool Quote(const std::string& word, std::string& out)
    {
        // An empty word needs quotes or it would vanish from the line; blanks, commas and tabs
        // would split it. The result is appended to out, which is left alone on failure.
        bool plain = !word.empty() && word.find_first_of(" ,\t\"'") == std::string::npos;
        if (plain)
        {
            out += word;
        }
        else if (word.find('"') == std::string::npos)
        {
            out += '"' + word + '"';
        }
        else if (word.find('\'') == std::string::npos)
        {
            out += '\'' + word + '\'';
        }
        else
        {
            return false;
        }
        return true;
    }

    static void CheckRoundTrip(const cCommand& command)
    {
        std::vector<std::string> words = Words(command);
        std::string line;
        for (size_t index = 0; index < words.size(); ++index)
        {
            if (index > 0)
            {
                line += ' ';
            }
            if (!Quote(words[index], line))
            {
                // A word holding both kinds of quote, such as a"b'c, cannot be written back, so
                // the check ends without a verdict.
                return;
            }
        }
        cCommand again;
        again.Parse(line.data(), int(line.size()), "TAG", 7, false);
        QORRIN_FUZZ_CHECK(Words(again) == words, "words written out and read again: " + line);
    }

    static void CheckSame(const cCommand& fresh, const cCommand& reused)
    {
        QORRIN_FUZZ_CHECK(Words(fresh) == Words(reused), "reused command differs");
        QORRIN_FUZZ_CHECK(reused.GetId() == 7 && !reused.IsSystem() && reused.GetTag().Equals("TAG"),
                          "reused command kept the old id, flag or tag");
        for (int index = 0; index < fresh.GetArgCount(); ++index)
        {
            // Equal words are not enough: a number left over from the earlier parse would show
            // only in the value.
            QORRIN_FUZZ_CHECK(fresh.GetArg(index).GetUnsigned() == reused.GetArg(index).GetUnsigned(),
                              "reused argument value");
        }
    }

    static void CheckDefaults(const cCommand& line, const cCommand& prototype)
    {
        cCommand command;
        std::string text;
        std::vector<std::string> lineWords = Words(line);
        for (size_t index = 0; index < lineWords.size(); ++index)
        {
            if (index > 0)
            {
                text += ' ';
            }
            if (!Quote(lineWords[index], text))
            {
                return;
            }
        }
        // ApplyDefaults changes the command it is called on, so a copy is rebuilt from the words
        // and line stays intact for the comparisons below.
        command.Parse(text.data(), int(text.size()), "TAG", 7, false);
        // A constant on an argument the line gave stays its own.
        if (command.GetArgCount() > 0)
        {
            command.GetMutableArg(0)->SetConstantValue(5);
        }
        command.ApplyDefaults(prototype);
        QORRIN_FUZZ_CHECK(command.GetName().Equals(prototype.GetName()), "name after ApplyDefaults");
        QORRIN_FUZZ_CHECK(command.GetTag().Equals("PROTO") && command.GetId() == 42 && command.IsSystem(),
                          "tag, id or flag after ApplyDefaults");
        // A line whose first word is "<NULL>" counts as empty but keeps its arguments.
        int given = line.GetArgCount();
        // Defaults only fill what is missing: three arguments against a prototype's two stay
        // three, and none against two become two.
        int expected = given > prototype.GetArgCount() ? given : prototype.GetArgCount();
        QORRIN_FUZZ_CHECK(command.GetArgCount() == expected, "argument count after ApplyDefaults");
        for (int index = 0; index < expected; ++index)
        {
            const cCommandArg& from = index < given ? line.GetArg(index) : prototype.GetArg(index);
            QORRIN_FUZZ_CHECK(command.GetArg(index).GetText().Equals(from.GetText()), "argument after ApplyDefaults");
            // Argument 0, when the line gave it, holds the constant 5 in place of its text's
            // value, so it is left to the check after the loop.
            if (index > 0 || given == 0)
            {
                QORRIN_FUZZ_CHECK(command.GetArg(index).GetUnsigned() == from.GetUnsigned(), "value after ApplyDefaults");
            }
        }
        if (given > 0)
        {
            QORRIN_FUZZ_CHECK(command.GetArg(0).GetInt() == 5, "constant value lost");
            // Setting the same text again reads the text's own values back.
            command.GetMutableArg(0)->SetText(line.GetArg(0).GetText());
            // The text is already the same, so this would fail if SetText skipped the work for
            // unchanged text and left the 5 in place.
            QORRIN_FUZZ_CHECK(command.GetArg(0).GetUnsigned() == line.GetArg(0).GetUnsigned(),
                              "the same text after a constant");
        }
    }
};
