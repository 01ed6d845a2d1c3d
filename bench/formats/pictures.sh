#!/usr/bin/env bash
# Makes the test pictures of the format benchmarks (4000 x 3000, 256 colours) in a folder,
# once: pictures.sh DIR
set -euo pipefail
dir=$1
mkdir -p "$dir"
cd "$dir"
im=/usr/bin/convert
[ -f big.gif ] || $im -seed 1 -size 4000x3000 plasma: -colors 256 big.gif
[ -f big.bmp ] || $im big.gif -type Palette -compress None BMP3:big.bmp
[ -f big_os2.bmp ] || $im big.gif -type Palette BMP2:big_os2.bmp
[ -f big.pcx ] || $im big.gif -type Palette PCX:big.pcx
[ -f big_lzw.tif ] || $im big.gif -type Palette -compress LZW big_lzw.tif
[ -f big_be_lzw.tif ] || tiffcp -B -c lzw big_lzw.tif big_be_lzw.tif
[ -f big_pb.tif ] || $im big.gif -type Palette -compress RLE big_pb.tif
[ -f big_none.tif ] || $im big.gif -type Palette -compress None big_none.tif
[ -f big_i.gif ] || $im big.gif -interlace GIF big_i.gif
[ -f flat.gif ] || $im -seed 2 -size 500x375 plasma: +dither -colors 256 -sample 800% flat.gif
[ -f flat_rle8.bmp ] || $im flat.gif -type Palette -compress RLE BMP3:flat_rle8.bmp
