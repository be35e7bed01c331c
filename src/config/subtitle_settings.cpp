/*
 * Defines the one shared settings record, starting from the header's defaults.
 */
#include "config/subtitle_settings.h"

SubtitleSettings g_subtitleSettings;
