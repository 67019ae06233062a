/* The bare C loop of 4-byte write calls on a file: write4 PATH BYTES prints
 * "calls/s" for the loop alone. WriteLong's floor, since each of its calls
 * is visible to other handles at once. */
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>
#include <unistd.h>

int main(int argc, char** argv) {
    if (argc < 3) return 2;
    const long long calls = atoll(argv[2]) / 4;
    const int fd = open(argv[1], O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0) return 1;
    const unsigned char word[4] = {1, 2, 3, 4};
    struct timespec a, b;
    clock_gettime(CLOCK_MONOTONIC, &a);
    for (long long i = 0; i < calls; ++i)
        if (write(fd, word, 4) != 4) return 1;
    clock_gettime(CLOCK_MONOTONIC, &b);
    close(fd);
    const double s = (double)(b.tv_sec - a.tv_sec) + (double)(b.tv_nsec - a.tv_nsec) / 1e9;
    printf("%.0f\n", (double)calls / s);
    return 0;
}
