// Until weather lands there are no particles.
#include "graphics/Weather.h"

void ResetWeatherState() {}
void ReleaseWeatherParticles() {}
void TickWeather() {}
