#pragma once

#include "store/storeerror.h"

namespace tv::logic
{

// A typed text that does not read as its kind (a date, a time, a number, a
// key), or a text too long for its column. Nothing was written when it is
// thrown. Shown like any store failure ("Data error " + description), but a
// caller can tell bad input from an engine failure.
class ValueError : public tv::store::StoreError
{
public:
    using StoreError::StoreError;
};

} // namespace tv::logic
