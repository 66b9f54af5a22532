/*
 * Runs the desktop host with the configured context factory and default host services.
 */
#include "tavrin_ads/desktop_main.hpp"
#include "tavrin_config/config.hpp"

int main(int argc, char** argv) {
    return tavrin_ads::desktop_main(
        argc, argv, [] { return tavrin::config::make_context(); },
        tavrin_ads::default_host_services());
}
