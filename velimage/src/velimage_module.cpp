// VELIMAGE module: entry points arrive with the picture control.
