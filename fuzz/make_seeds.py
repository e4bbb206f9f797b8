#!/usr/bin/env python3
"""Writes the small seed files of fuzz/corpus/. They are committed; run this only to make them again.
Usage: fuzz/make_seeds.py <built app folder> (the cursors are taken from its img/ folder)."""
import os
import struct
import sys

here = os.path.dirname(os.path.abspath(__file__))
app = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, '..', 'build', 'app')


def put(folder, name, data):
    path = os.path.join(here, 'corpus', folder)
    os.makedirs(path, exist_ok=True)
    with open(os.path.join(path, name), 'wb') as f:
        f.write(data)


# --- INI files: the shapes Tarvel.ini and skin files come in.
tarvel = ('[Options]\r\nFirstTime=0\r\nStayOnTop=1\r\nX=0x10\r\nY=$20\r\nAngleA=12.5\r\nAngleB=33.2999992370605\r\n'
          'Quality=3\r\nskinPath=/opt/tarvel/default/default.ini\r\nUnitsCount=3\r\nUnitsLockedCount=1\r\n'
          'SelectedUnit=2\r\n\r\n[Units1]\r\nName=Degrees\r\nPixelNum=1\r\nUnitNum=1\r\nDecimalNum=2\r\n\r\n'
          '[Units3]\r\nName=Grad\u00b0\r\nPixelNum=9\r\nUnitNum=10\r\nDecimalNum=3\r\n')
put('ini', 'options-utf8.ini', tarvel.encode('utf-8'))
put('ini', 'options-utf8-mark.ini', b'\xef\xbb\xbf' + tarvel.encode('utf-8'))
put('ini', 'options-utf16le.ini', b'\xff\xfe' + tarvel.encode('utf-16-le'))
put('ini', 'options-utf16be.ini', b'\xfe\xff' + tarvel.encode('utf-16-be'))
put('ini', 'stray-byte.ini', b'; caf\xe9\r\n' + tarvel.encode('utf-8') + b'Other=\xb0\r\n')
put('ini', 'odd-lines.ini', b'orphan=1\n[\r\n]\r\n[]\r\n=\r\n==\r\n[Options\r\n[options]\nx=1\nX=2\nloose\r'
                            b'\n[OPTIONS]\n  k  =  v  \n;c\n[Units1]\nName=\n')

# --- BMP files and DIBs: every depth and header the decoder knows, a few pixels each.
def dib(width, height, bpp, header=40, compression=0, masks=(), palette=None, top_down=False, mask_rows=0):
    stride = (width * bpp + 31) // 32 * 4
    pixels = bytearray()
    for y in range(height):
        row = bytearray(stride)
        for i in range(stride):
            row[i] = (y * 37 + i * 11) & 0xff
        pixels += row
    mask_stride = (width + 31) // 32 * 4
    pixels += bytes([0x55] * mask_stride * mask_rows)
    stored_height = -height if top_down else height + mask_rows
    if palette is None:
        palette = [(i * 40 & 0xff, i * 90 & 0xff, i * 150 & 0xff) for i in range(1 << bpp)] if bpp <= 8 else []
    if header == 12:
        head = struct.pack('<IHHHH', 12, width, stored_height, 1, bpp)
        pal = b''.join(struct.pack('BBB', b, g, r) for r, g, b in palette)
    else:
        head = struct.pack('<IiiHHIIiiII', header, width, stored_height, 1, bpp, compression, len(pixels), 2835,
                           2835, len(palette) if bpp <= 8 else 0, 0)
        extra = b''.join(struct.pack('<I', m) for m in masks)
        if header > 40:
            extra = extra.ljust(header - 40, b'\0')
            head += extra
            extra = b''
        pal = extra + b''.join(struct.pack('BBBB', b, g, r, 0) for r, g, b in palette)
    return head + pal, bytes(pixels)


def bmp(info, pixels):
    offset = 14 + len(info)
    return b'BM' + struct.pack('<IHHI', offset + len(pixels), 0, 0, offset) + info + pixels


variants = {
    '1bit': dib(9, 3, 1),
    '4bit': dib(5, 3, 4),
    '8bit': dib(4, 3, 8),
    '8bit-core-header': dib(4, 3, 8, header=12),
    '16bit-555': dib(3, 2, 16),
    '16bit-565-bitfields': dib(3, 2, 16, compression=3, masks=(0xF800, 0x07E0, 0x001F)),
    '16bit-1555-v5-alpha': dib(3, 2, 16, header=124, compression=3, masks=(0x7C00, 0x03E0, 0x001F, 0x8000)),
    '16bit-4444-v3-alpha': dib(3, 2, 16, header=56, compression=3, masks=(0x0F00, 0x00F0, 0x000F, 0xF000)),
    '24bit': dib(3, 3, 24),
    '24bit-top-down': dib(3, 3, 24, top_down=True),
    '32bit': dib(2, 2, 32),
    '32bit-v5-alpha': dib(2, 2, 32, header=124, compression=3,
                          masks=(0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000)),
}
for name, (info, pixels) in variants.items():
    put('bmp', name + '.bmp', bmp(info, pixels))
# Cursor frames: colours, then an AND mask, the stored height doubled.
for bpp in (1, 4, 8, 24, 32):
    info, pixels = dib(4, 4, bpp, mask_rows=4)
    put('bmp', 'icon-frame-%dbit.dib' % bpp, info + pixels)

# --- A skin: its INI, the mark, then its picture.
info, pixels = dib(40, 30, 24)
picture = bmp(info, pixels)
skin = ('[General]\r\nName=Seed\r\nTarvelVersion=1\r\n[Main]\r\nTransColor=ff00ff\r\nBleedColor=404040\r\n'
        'SlideAColors=ff0000, 00ff00\r\nSlideBColors=0000ff\r\nFontFace=DejaVu Sans\r\nFontSize=9\r\n'
        '[Horizontal]\r\nImage=skin.bmp\r\nBaseRect=0, 0, 20, 20\r\nSlideRect=21, 0, 18, 4\r\n'
        'BaseCenter=10, 10\r\nSlideCenter=22, 2\r\nBaseEdge=3\r\nSlideEdge=15\r\nSizeRect=4, 12, 12, 4\r\n'
        'CloseRect=14, 2, 3, 3\r\nCloseRectDown=14, 22, 3, 3\r\nFlipARect=30, 1, 2, 2, 1\r\n'
        'InBRect=26, 1, 2, 2, 2\r\nMoveLeftRect=1, 8, 2, 2\r\n')
put('skin', 'skin.txt', skin.encode() + b'\n;--picture--\n' + picture)
info, pixels = variants['32bit-v5-alpha']
put('skin', 'skin-alpha.txt', skin.replace('Seed', 'Alpha').encode() + b'\n;--picture--\n' + bmp(info, pixels))
put('skin', 'skin-no-picture.txt', skin.encode())

# --- Cursors: two of the generated ones, and the first frame of one as a CUR file of its own.
def chunks(data, start, end):
    pos = start
    while pos + 8 <= end:
        cid, size = data[pos:pos + 4], struct.unpack('<I', data[pos + 4:pos + 8])[0]
        yield cid, pos + 8, size
        pos += 8 + size + (size & 1)


for name in ('pointer.ani', 'grabRotate.ani'):
    with open(os.path.join(app, 'img', name), 'rb') as f:
        data = f.read()
    put('ani', name, data)
with open(os.path.join(app, 'img', 'pointer.ani'), 'rb') as f:
    data = f.read()
for cid, offset, size in chunks(data, 12, len(data)):
    if cid == b'LIST' and data[offset:offset + 4] == b'fram':
        for sub, soff, ssize in chunks(data, offset + 4, offset + size):
            if sub == b'icon':
                put('ani', 'frame.cur', data[soff:soff + ssize])
                break

# --- Start entries: a program's path and its arguments, as the fuzz target reads them (strings ended by
# "\\" and one more character, the count of arguments from the last byte).
for i, args in enumerate([['/opt/tarvel/tarvel', '/m', 'm'], ['/opt/My Apps/100% "q" $x/tarvel', '/m', 'm'],
                          ['/x/`back`\\slash;&/t', '%f', ''], ['/home/jos\u00e9/\u03c0/tarvel']]):
    text = b''.join(a.encode('utf-8').replace(b'\\', b'\\\\') + b'\\a' for a in args)
    put('autostart', 'args-%d' % i, text + bytes([len(args) - 1]))
