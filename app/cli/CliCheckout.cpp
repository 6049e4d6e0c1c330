#include "app/cli/Cli.h"
#include "app/cli/CliText.h"

#include "score/Checkout.h"
#include "score/Numbers.h"

#include <cstdio>
#include <string>

namespace {

int Usage() {
    std::fputs("usage: vorlat-cli checkout SCORE_LEFT [--darts 1|2|3] [--out open|double|master] "
               "[--bull 25|50]\n",
               stderr);
    return 2;
}

std::string Joined(const std::vector<std::string>& route) {
    std::string line;
    for (const std::string& token : route) {
        line += (line.empty() ? "" : " ") + token;
    }
    return line;
}

bool IsNumber(const std::string& text) {
    return !text.empty() && text.size() <= 6 &&
           text.find_first_not_of("0123456789") == std::string::npos;
}

} // namespace

// vorlat-cli checkout SCORE_LEFT: the suggested route that finishes the score, one line of
// tokens ("T20 T20 DB"), or "no checkout" when none exists. When the route opens on a treble
// and a dart remains after it, a second line says where to go if it lands in its single, as
// printed charts do. The words are in the user's language. Exit status 0 either way.
int CliCheckout(int argc, char** argv) {
    long long darts = 3;
    CheckoutRules rules;
    const CliOptionTable table{
        ChoiceOption<long long>("--darts", {{"1", 1}, {"2", 2}, {"3", 3}}, darts),
        ChoiceOption<OutRule>(
            "--out",
            {{"open", OutRule::Open}, {"double", OutRule::Double}, {"master", OutRule::Master}},
            rules.out),
        ChoiceOption<bool>("--bull", {{"25", false}, {"50", true}}, rules.bull50),
    };
    std::vector<std::string> positional;
    if (!ParseOptions(argc, argv, table, positional)) {
        return 2;
    }
    if (positional.empty()) {
        return Usage();
    }
    // The score is checked on its own: "-5" is a number the user meant, not a stray word.
    if (!IsNumber(positional[0])) {
        std::fprintf(stderr,
                     "vorlat-cli checkout: SCORE_LEFT needs a whole number from 0 to 999999, "
                     "not \"%s\"\n",
                     positional[0].c_str());
        return Usage();
    }
    if (positional.size() > 1) {
        std::fprintf(stderr, "vorlat-cli checkout: unexpected argument %s\n",
                     positional[1].c_str());
        return Usage();
    }
    const int left = ParseInt(positional[0]);
    const int inHand = static_cast<int>(darts);
    const std::vector<std::string> route = CheckoutRoute(left, inHand, rules);
    std::printf("%s\n", route.empty() ? CliNoCheckoutText().c_str() : Joined(route).c_str());
    if (!route.empty() && route[0][0] == 'T' && inHand > 1) {
        const int single = CheckoutPoints(route[0], rules) / 3;
        const std::vector<std::string> next = CheckoutRoute(left - single, inHand - 1, rules);
        const std::string rest = next.empty() ? CliNoCheckoutText() : Joined(next);
        std::printf("%s\n", CliCheckoutMissText(single, rest).c_str());
    }
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
        std::fputs("vorlat-cli checkout: could not write the output\n", stderr);
        return 1;
    }
    return 0;
}
