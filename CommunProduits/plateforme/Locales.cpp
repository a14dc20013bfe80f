/*
 * The table of locales that have an identifier of their own, shared by both platforms, and the
 * check that a locale name is acceptable. LocalesConnues exposes the static table, so its views
 * stay valid for the whole program. The POSIX side scans this table for every lookup, in both
 * directions, and answers the first match. So an entry added here must not repeat an identifier or
 * a name (names are compared without regard to case).
 */
#include "plateforme/Locales.h"

#include <algorithm>
#include <string_view>

namespace kv::plateforme {
namespace {

using namespace std::string_view_literals;

// Identifier = sub-language << 10 | primary language.
constexpr TypeLocaleConnue Locales[] = {
    {0x0401, u"ar-SA"sv}, {0x0C01, u"ar-EG"sv}, {0x0402, u"bg-BG"sv}, {0x0403, u"ca-ES"sv},
    {0x0404, u"zh-TW"sv}, {0x0804, u"zh-CN"sv}, {0x0C04, u"zh-HK"sv}, {0x1004, u"zh-SG"sv},
    {0x0405, u"cs-CZ"sv}, {0x0406, u"da-DK"sv}, {0x0407, u"de-DE"sv}, {0x0807, u"de-CH"sv},
    {0x0C07, u"de-AT"sv}, {0x1007, u"de-LU"sv}, {0x1407, u"de-LI"sv}, {0x0408, u"el-GR"sv},
    {0x0409, u"en-US"sv}, {0x0809, u"en-GB"sv}, {0x0C09, u"en-AU"sv}, {0x1009, u"en-CA"sv},
    {0x1409, u"en-NZ"sv}, {0x1809, u"en-IE"sv}, {0x1C09, u"en-ZA"sv}, {0x4009, u"en-IN"sv},
    {0x0C0A, u"es-ES"sv}, {0x080A, u"es-MX"sv}, {0x240A, u"es-CO"sv}, {0x2C0A, u"es-AR"sv},
    {0x340A, u"es-CL"sv}, {0x040B, u"fi-FI"sv}, {0x040C, u"fr-FR"sv}, {0x080C, u"fr-BE"sv},
    {0x0C0C, u"fr-CA"sv}, {0x100C, u"fr-CH"sv}, {0x140C, u"fr-LU"sv}, {0x180C, u"fr-MC"sv},
    {0x040D, u"he-IL"sv}, {0x040E, u"hu-HU"sv}, {0x040F, u"is-IS"sv}, {0x0410, u"it-IT"sv},
    {0x0810, u"it-CH"sv}, {0x0411, u"ja-JP"sv}, {0x0412, u"ko-KR"sv}, {0x0413, u"nl-NL"sv},
    {0x0813, u"nl-BE"sv}, {0x0414, u"nb-NO"sv}, {0x0814, u"nn-NO"sv}, {0x0415, u"pl-PL"sv},
    {0x0416, u"pt-BR"sv}, {0x0816, u"pt-PT"sv}, {0x0418, u"ro-RO"sv}, {0x0419, u"ru-RU"sv},
    {0x041A, u"hr-HR"sv}, {0x041B, u"sk-SK"sv}, {0x041C, u"sq-AL"sv}, {0x041D, u"sv-SE"sv},
    {0x081D, u"sv-FI"sv}, {0x041E, u"th-TH"sv}, {0x041F, u"tr-TR"sv}, {0x0421, u"id-ID"sv},
    {0x0422, u"uk-UA"sv}, {0x0423, u"be-BY"sv}, {0x0424, u"sl-SI"sv}, {0x0425, u"et-EE"sv},
    {0x0426, u"lv-LV"sv}, {0x0427, u"lt-LT"sv}, {0x042A, u"vi-VN"sv}, {0x042D, u"eu-ES"sv},
    {0x0439, u"hi-IN"sv},
};

}  // namespace

// ASCII only: a letter outside ASCII is refused. The char32_t parameter lets a caller pass a code
// point taken from text of any width.
bool EstCaractereNomLocale(char32_t AC) noexcept {
  return (AC >= u'a' && AC <= u'z') || (AC >= u'A' && AC <= u'Z') || (AC >= u'0' && AC <= u'9') ||
         AC == u'-' || AC == u'_';
}

bool EstNomLocaleValide(std::u16string_view ANom) noexcept {
  // The size must stay below 85 units, so at most 84, which leaves room for the zero. An empty
  // name passes, since all_of is true on an empty range; that name is the invariant locale.
  // "fr_FR.UTF-8" is refused at the '.'.
  return ANom.size() < LongueurMaxNomLocale && std::ranges::all_of(ANom, EstCaractereNomLocale);
}

// A view of the static array, valid for the whole program.
std::span<const TypeLocaleConnue> LocalesConnues() noexcept { return Locales; }

}  // namespace kv::plateforme
