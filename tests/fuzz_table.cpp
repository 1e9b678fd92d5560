// SPDX-FileCopyrightText: 2026 Hourwell developers
// SPDX-License-Identifier: MIT
// Any text read as a life table gives a table or one of the model's errors, and any table answers every
// lookup with values or an error: never a crash or undefined behaviour.

#include "model/LifeExpectancy.h"

#include <cmath>
#include <cstdint>
#include <cstring>

using namespace hourwell;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    try {
        const LifeExpectancy table(text);
        for (double age : {-1.0, 0.0, 0.5, 50.0, 118.999, table.max_age, std::nan("")}) {
            for (int sex : {female, male, 2}) {
                try {
                    table.get_probabilities(age, sex);
                } catch (const ValueError &) {
                } catch (const GeneralError &) {
                }
            }
        }
    } catch (const ValueError &) {
    } catch (const GeneralError &) {
    }
    return 0;
}
