#include "model/NumberText.h"

#include <stdexcept>
#include <string>

#include "records/Configuration.h"

namespace {

// Replaces the first `from` of S by `to` in place (a no-op when S has none).
void ReplaceFirst(AnsiString& S, char from, char to) {
    const auto at = S.find(from);
    if (at == std::string::npos) return;
    S.insert(at, 1, to);
    S.erase(at + 1, 1);
}

struct Material {
    const char* name;
    double resistivity;  // ohm metres
};

// Resistivities at room temperature.
constexpr Material kMaterials[] = {
    {"Perfect", 0.0},
    {"Aluminum (Pure)", 2.65e-08},
    {"Aluminum (6061-T6)", 4.01e-08},
    {"Aluminum (6063-T832)", 3.25e-08},
    {"Brass", 6.41e-08},
    {"Carbon Steel", 1.67e-07},
    {"Constantan", 4.42e-07},
    {"Copper", 1.74e-08},
    {"German Silver", 3.33e-07},
    {"Germanium", 4.55e-07},
    {"Gold", 2.44e-08},
    {"Iron", 9.71e-08},
    {"Manganin", 4.41e-07},
    {"Nichrome", 1e-06},
    {"Nickel", 6.9e-08},
    {"Phosphor Bronze", 1.1e-07},
    {"Silver", 1.59e-08},
    {"Solder", 1.43e-07},
    {"Stainless Steel", 9.09e-07},
    {"Stainless Steel 302", 7.19e-07},
    {"Tin", 1.14e-07},
    {"Tungsten", 5.49e-08},
    {"Zinc", 5.9e-08},
};
constexpr int kMaterialCount = static_cast<int>(sizeof(kMaterials) / sizeof(kMaterials[0]));
static_assert(kMaterialCount == 23, "materials are numbered 1 to 23");

}  // namespace

AnsiString Rounded(const double& d) {
    AnsiString s;
    s.sprintf("%1.*G", EMSetup::Config.SignificantDigits, d);
    return s;
}

double To_Double(AnsiString& S) {
    // The comma switch declares "," as the deck's decimal separator: the
    // first "." is turned into one, and the conversion then reads that ",".
    std::string text = S;
    if (EMSetup::Config.bCommaDecimal) {
        ReplaceFirst(S, '.', ',');
        text = S;
        const auto at = text.find(',');
        if (at != std::string::npos) text[at] = '.';
    }
    double value = 0.0;
    if (!ParseDecimal(text.data(), text.data() + text.size(), value))
        throw std::invalid_argument("'" + std::string(S) + "' is not a valid floating point value");
    return value;
}

AnsiString To_String(AnsiString& S) {
    if (EMSetup::Config.bCommaDecimal) ReplaceFirst(S, ',', '.');
    return S;
}

double MaterialRes(const BYTE& i, AnsiString& S) {
    if (i < 1 || i > kMaterialCount) {
        S.clear();
        return -1.0;
    }
    S = kMaterials[i - 1].name;
    return kMaterials[i - 1].resistivity;
}
