# Embedding files into the program is provided here (see lumiva_embed).
