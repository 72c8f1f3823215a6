// Texts that name the product outside the program: its web page, shown by the
// About window and opened when either of its lines is clicked.
#pragma once

inline constexpr const char* kProductWebPage = "https://brisvane.example.org/";
