#pragma once
// The menu's designer texts from data/texts/menu.json: the store link the
// share message ends with and the credits. A missing or broken file logs an
// error naming it and gives the built-in texts.
#include <string>

namespace tarrowin::MenuTexts {

std::string StoreLink();
// The credits as one text, paragraphs on lines of their own.
std::string Credits();

}  // namespace tarrowin::MenuTexts
