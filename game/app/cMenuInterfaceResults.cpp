// The results and status pages: the preparation when either is entered, and their own steps.
#include "game/app/cMenuInterface.h"

void cMenuInterface::PrepareResults(int)
{
}

void cMenuInterface::EnterResultsPage()
{
}

void cMenuInterface::EnterStatusPage()
{
}
