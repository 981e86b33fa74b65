#pragma once
// The feedback form's words in the device's language: Spanish, Russian, Japanese, else English.

#include <string>

struct FeedBackTexts {
    const char* hint;                 ///< shown when the form opens
    const char* alertTitle;           ///< title of the hint and the warnings
    const char* cancel;
    const char* send;
    const char* emailPlaceholder;
    const char* feedbackPlaceholder;
    const char* invalidEmail;
    const char* thanks;               ///< the report was received
    const char* thanksTitle;
    const char* failure;              ///< the report did not get through
};

/// The texts for a two-letter language code ("es", "ru", "ja"; anything else is English).
const FeedBackTexts& feedBackTextsFor(const std::string& languageCode);
/// The texts of the device's current language.
const FeedBackTexts& feedBackTexts();
