// SPDX-License-Identifier: GPL-3.0-or-later
#include "phonefacts.h"

#include <array>

using namespace Qt::StringLiterals;

namespace {

// In the order of PhoneType.
constexpr std::array<const char*, 12> TypeKeys{
    "fixed_line",  "mobile",  "fixed_line_or_mobile", "toll_free", "premium_rate",
    "shared_cost", "voip",    "personal_number",      "pager",     "uan",
    "voicemail",   "unknown",
};
// The table is indexed by the enum's value, so its length must track PhoneType: a type added
// without its key fails here at compile time.
static_assert(TypeKeys.size() == static_cast<size_t>(PhoneType::Unknown) + 1);

} // namespace

QString phoneTypeKey(PhoneType type)
{
    // The table holds "unknown" too, yet Unknown reads as empty.
    if (type == PhoneType::Unknown)
        return {};
    return QString::fromLatin1(TypeKeys.at(static_cast<size_t>(type)));
}

QString phoneTypeWords(PhoneType type)
{
    switch (type) {
        case PhoneType::Voip:
            return u"VoIP"_s;
        case PhoneType::Uan:
            return u"UAN"_s;
        case PhoneType::Unknown:
            return {};
        default:
            // Other types reuse their key, so TollFree gives "toll_free", then "toll free".
            return phoneTypeKey(type).replace(u'_', u' ');
    }
}
