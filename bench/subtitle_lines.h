#pragma once
// The subtitle lines the shaping benchmarks share, so that the basic and the
// Unicode text mode are timed on the same text.

#include <string>

// 40 code units: a lam-alef, a damma and a full stop.
inline const std::wstring kArabic40 = L"لا أعرف إلى أين ذهب الجميعُ بعد المعركة.";

// 200 code units: three sentences with a number, Arabic commas and marks.
inline const std::wstring kArabic200 =
    L"هل سمعت؟ الحراس يقولون إن 25 رجلاً عبروا الجسر قبل الفجر، ولم يرهم أحد منذ ذلك الحين. "
    L"علينا أن نغادر المدينة الليلة قبل أن تُغلق البوابات، فالطريق إلى الشمال طويل والثلج لا يرحم أحداً. "
    L"هيا بنا يا أخي.";

inline const std::wstring kLatin200 =
    L"I don't know where everyone went after the battle. Did you hear? The guards say 25 men crossed a "
    L"bridge at dawn, and nobody has seen them since. We must leave the city tonight, before the gates "
    L"close.";
