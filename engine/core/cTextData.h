#pragma once
// One entry of the language table: the text id as name, and its text as shown
// (colour and layout "#" codes are the text renderer's business).
#include "source/base/cSearchable.h"

class cTextData : public cSearchable
{
public:
    cTextData(const cString& id, const cString& shownText);
    ~cTextData() override;

    const cString& GetText() const { return text; }

private:
    cString text;
};
