// The one connection to the alert database, owned by the main window's handlers and
// used on its thread only: no attempt ("null") at start, set only by serverConnect,
// cleared by the closing step of Quit. Not null means an attempt was made, also one
// that failed (even before reaching a server, when libpq could not be loaded).
#pragma once

#include "Session.h"

extern alerts::Session conn;

// The closing step of Quit: closes the connection and clears it. Safe when no
// Connect was ever made.
void closeConnection();
