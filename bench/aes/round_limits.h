// What the processor itself allows: the clock (a chain of dependent adds) and
// the time of one AES round, along one dependent chain and with many
// independent blocks in flight on 128- and 256-bit registers.
#pragma once

namespace aes_bench {

struct RoundLimits {
    double nsPerCycle = 0;
    double latencyNs = 0;     // one round of one chain
    double perBlockNs = 0;    // one block-round, 128-bit registers, many chains
    double perBlockWideNs = 0;  // the same on 256-bit registers (0 without VAES)
};

RoundLimits MeasureRoundLimits();

}  // namespace aes_bench
