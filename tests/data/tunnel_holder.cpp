// Opens a tunnel and holds it until killed: the test kills it with SIGKILL and checks that
// nothing of the tunnel outlives it. Arguments: SshHost, SshDatabaseAddress.
#include <unistd.h>

#include <iostream>

#include "data/ssh_target.h"
#include "data/ssh_tunnel.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        return 2;
    }
    const auto target = CSshTarget::Parse(argv[1], argv[2]);
    if (!target) {
        return 2;
    }
    CSshTunnel tunnel(*target);
    const auto socket = tunnel.Ensure(10);
    if (!socket) {
        std::cout << "failed " << tunnel.Failure().text << std::endl;
        return 1;
    }
    std::cout << tunnel.GuardPid() << ' ' << tunnel.SshPid() << ' ' << *socket << std::endl;
    while (true) {
        pause();
    }
}
