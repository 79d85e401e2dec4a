#pragma once
// The menu's designer texts from data/texts/menu.json (the credits; a
// missing or broken file logs an error naming it and gives the built-in
// texts), and the link the share message ends with, from the services
// configuration.
#include <string>

namespace tarrowin::MenuTexts {

std::string StoreLink();
// The credits as one text, paragraphs on lines of their own, read once.
std::string Credits();
// The credits read from the file now. Lines that are not texts are left out
// and the whole is bounded, each with a warning naming the file.
std::string LoadCredits();

}  // namespace tarrowin::MenuTexts
