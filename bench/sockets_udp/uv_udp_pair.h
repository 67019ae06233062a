// A libuv UDP pair on one loop, the event-loop yardstick for the endpoint
// pair: returns datagrams per second for `count` datagrams of `size` bytes,
// sent in the bursts UdpBurst gives.
#pragma once

#include <cstddef>

int UdpBurst(size_t size);
double UvUdpPair(int count, size_t size);
