// A program that ends while the console is still writing: it prints the first file named by
// its arguments (and waits for that line, as a program that has printed before), then the
// second file and a last line, tells descriptor 3 that it is about to return from main, and
// returns at once. Whoever reads its standard output must still receive every byte.
#include <fcntl.h>
#include <unistd.h>

#include "platform/foundation/Console.h"

int main(int argc, char** argv) {
    if (argc != 3) return 2;
    const int first = ::open(argv[1], O_RDONLY | O_CLOEXEC);
    const int second = ::open(argv[2], O_RDONLY | O_CLOEXEC);
    if (first < 0 || second < 0) return 2;
    platform::printFile(first);
    platform::flushConsole();
    platform::printFile(second);
    platform::print("last line");
    const char returning = 'r';
    if (::write(3, &returning, 1) != 1) return 2;
    ::close(3);
    return 0;
}
