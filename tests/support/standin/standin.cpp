// A stand-in navigation program: records the arguments it was given in "standin-args" beside
// itself (each followed by a NUL), stays a few seconds so it can be watched (6, or
// STANDIN_SECONDS), then leaves "standin-done" beside itself and exits.
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>

#include <unistd.h>

int main(int argc, char* argv[])
{
    char self[4096] = {};
    const ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
    std::string folder = length > 0 ? std::string(self, static_cast<size_t>(length)) : std::string(argv[0]);
    folder.erase(folder.find_last_of('/') + 1);
    {
        std::ofstream record(folder + "standin-args", std::ios::binary);
        for (int i = 1; i < argc; ++i) {
            record << argv[i] << '\0';
        }
    }
    const char* seconds = std::getenv("STANDIN_SECONDS");
    std::this_thread::sleep_for(std::chrono::seconds(seconds ? std::atoi(seconds) : 6));
    std::ofstream(folder + "standin-done") << "done";
    return 0;
}
