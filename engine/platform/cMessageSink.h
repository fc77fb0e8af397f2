#pragma once
// Where message boxes go. The real sink shows an SDL message box when a
// display exists and writes to stderr otherwise; tests install their own so
// that nothing ever waits for a click.

class cMessageSink
{
public:
    virtual ~cMessageSink() = default;
    // Shows one message with its caption and returns when it has been seen.
    virtual void Show(const char* caption, const char* text) = 0;
};
