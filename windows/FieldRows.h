// A result's rows as the pure functions of alerts/ take them: each value a text, a null nullopt.
#pragma once

#include <AlertDetails.h>
#include <Rows.h>

alerts::FieldRows FieldRowsOf(const alerts::Rows& rows);
