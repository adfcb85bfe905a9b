// Distance haze: 1 up to `clear` units from the viewer, then falling off exponentially with
// `fall` units per factor e.
float fog_factor(float distance, float clear, float fall)
{
    return exp(-max(distance - clear, 0.0) / fall);
}
