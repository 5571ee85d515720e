/*
 * Counts the live Busy_Scopes; the program is busy while any remains.
 */
#include "shared/program_busy.h"

namespace {

int busy_scopes = 0;

} // namespace

bool Program_Busy()
{
    return busy_scopes > 0;
}

Busy_Scope::Busy_Scope()
{
    ++busy_scopes;
}

Busy_Scope::~Busy_Scope()
{
    --busy_scopes;
}
