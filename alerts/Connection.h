// The closing step of Quit: closes the one database connection and clears the
// handle. Safe when no Connect was ever made.
#pragma once

void closeConnection();
