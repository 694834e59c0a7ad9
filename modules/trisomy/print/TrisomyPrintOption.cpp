/*
 * Tests the two size texts in order by parsing each with TextToInt and taking a thrown exception
 * as failure.
 */
#include "modules/trisomy/print/TrisomyPrintOption.h"

#include "analysis/text/TextConvert.h"

#include <exception>

int CheckTrisomyPrintSizes(const std::string &start, const std::string &end)
{
    const std::string *texts[] = {&start, &end};
    for (int i = 0; i < 2; ++i) {
        try {
            (void)TextToInt(*texts[i]);
        } catch (const std::exception &) {
            return i;
        }
    }
    return -1;
}
