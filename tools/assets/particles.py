"""Particle system property lists (the emitter keys the engine reads).

The emitter position (sourcePositionx / y) is in points of the 320 x 480 window; the scenes that place
their system themselves override it. Every other length (variances, speeds, gravity, sizes, radii) is
in the node's own units, which the scenes' scales (about 0.44) turn into window points, so they are
written roughly in canvas pixels.
"""
import base64
import gzip
import io
import plistlib

GL_ONE, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA = 1, 770, 771
NORMAL = (GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA)
ADDITIVE = (GL_SRC_ALPHA, GL_ONE)
PREMULTIPLIED = (GL_ONE, GL_ONE_MINUS_SRC_ALPHA)  # for premultiplied textures; the pack's are not


def colour(prefix, r, g, b, a):
    return {prefix + 'Red': r, prefix + 'Green': g, prefix + 'Blue': b, prefix + 'Alpha': a}


BASE = dict(
    maxParticles=100, duration=-1.0, angle=90.0, angleVariance=0.0, speed=100.0, speedVariance=0.0,
    emitterType=0, gravityx=0.0, gravityy=0.0, radialAcceleration=0.0, radialAccelVariance=0.0,
    tangentialAcceleration=0.0, tangentialAccelVariance=0.0, sourcePositionVariancex=0.0, sourcePositionVariancey=0.0,
    particleLifespan=1.0, particleLifespanVariance=0.0, startParticleSize=32.0, startParticleSizeVariance=0.0,
    finishParticleSize=32.0, finishParticleSizeVariance=0.0, rotationStart=0.0, rotationStartVariance=0.0,
    rotationEnd=0.0, rotationEndVariance=0.0, maxRadius=0.0, maxRadiusVariance=0.0, minRadius=0.0,
    minRadiusVariance=0.0, rotatePerSecond=0.0, rotatePerSecondVariance=0.0,
    **colour('startColor', 1.0, 1.0, 1.0, 1.0), **colour('startColorVariance', 0.0, 0.0, 0.0, 0.0),
    **colour('finishColor', 1.0, 1.0, 1.0, 0.0), **colour('finishColorVariance', 0.0, 0.0, 0.0, 0.0),
)


def preset(name):
    p = {}
    if name in ('shower', 'shower_bath'):
        # water falling from the shower head: downwards, pulled by gravity, thin drops
        bath = name == 'shower_bath'
        p.update(maxParticles=260 if bath else 220, angle=270.0 if bath else 262.0, angleVariance=5.0,
                 speed=600.0 if bath else 500.0, speedVariance=80.0, gravityy=-400.0 if bath else -300.0,
                 sourcePositionVariancex=90.0 if bath else 45.0, sourcePositionVariancey=4.0,
                 particleLifespan=1.1 if bath else 0.9, particleLifespanVariance=0.15,
                 startParticleSize=16.0, startParticleSizeVariance=5.0, finishParticleSize=10.0,
                 **colour('startColor', 0.65, 0.88, 1.0, 0.95), **colour('startColorVariance', 0.05, 0.05, 0.0, 0.05),
                 **colour('finishColor', 0.7, 0.9, 1.0, 0.25))
        blend = NORMAL
    elif name == 'steam':
        # soft white puffs rising slowly and growing as they fade
        p.update(maxParticles=40, angle=90.0, angleVariance=20.0, speed=35.0, speedVariance=12.0, gravityy=8.0,
                 sourcePositionVariancex=120.0, sourcePositionVariancey=10.0, particleLifespan=3.0,
                 particleLifespanVariance=1.0, startParticleSize=80.0, startParticleSizeVariance=30.0,
                 finishParticleSize=170.0, finishParticleSizeVariance=30.0, rotationStartVariance=180.0,
                 rotationEnd=90.0, rotationEndVariance=90.0,
                 **colour('startColor', 1.0, 1.0, 1.0, 0.35), **colour('finishColor', 1.0, 1.0, 1.0, 0.0))
        blend = NORMAL
    elif name in ('small_bubbles', 'big_bubbles'):
        # bubbles rising from below the whole width of the window, swaying a little
        big = name == 'big_bubbles'
        p.update(maxParticles=14 if big else 60, angle=90.0, angleVariance=8.0, speed=60.0 if big else 85.0,
                 speedVariance=25.0, gravityx=0.0, gravityy=6.0, tangentialAccelVariance=6.0,
                 sourcePositionVariancex=380.0, particleLifespan=7.0 if big else 6.0, particleLifespanVariance=2.0,
                 startParticleSize=75.0 if big else 22.0, startParticleSizeVariance=30.0 if big else 10.0,
                 finishParticleSize=85.0 if big else 26.0, finishParticleSizeVariance=10.0,
                 **colour('startColor', 1.0, 1.0, 1.0, 0.85), **colour('finishColor', 1.0, 1.0, 1.0, 0.3))
        blend = NORMAL
    elif name == 'sparkles':
        # golden stars bursting from the chosen phase button, twinkling out
        p.update(maxParticles=120, duration=0.8, angle=90.0, angleVariance=180.0, speed=160.0, speedVariance=60.0,
                 gravityy=-100.0, sourcePositionVariancex=40.0, sourcePositionVariancey=40.0, particleLifespan=1.2,
                 particleLifespanVariance=0.4, startParticleSize=38.0, startParticleSizeVariance=12.0,
                 finishParticleSize=8.0, rotationStartVariance=180.0, rotationEnd=360.0, rotationEndVariance=180.0,
                 **colour('startColor', 1.0, 0.85, 0.2, 1.0), **colour('startColorVariance', 0.0, 0.1, 0.1, 0.0),
                 **colour('finishColor', 1.0, 0.6, 0.0, 0.0))
        blend = ADDITIVE
    elif name == 'finish1':
        # the bath's task-finished burst: a short blast of bright stars falling away
        p.update(maxParticles=200, duration=0.35, angle=90.0, angleVariance=180.0, speed=360.0, speedVariance=120.0,
                 gravityy=-260.0, sourcePositionVariancex=20.0, sourcePositionVariancey=20.0, particleLifespan=1.6,
                 particleLifespanVariance=0.5, startParticleSize=42.0, startParticleSizeVariance=16.0,
                 finishParticleSize=10.0, rotationStartVariance=180.0, rotationEnd=540.0, rotationEndVariance=180.0,
                 **colour('startColor', 1.0, 0.8, 0.3, 1.0), **colour('startColorVariance', 0.0, 0.5, 0.5, 0.0),
                 **colour('finishColor', 1.0, 1.0, 1.0, 0.0))
        blend = ADDITIVE
    elif name == 'finish2':
        # the dress-up burst: stars swirling out and back
        p.update(maxParticles=120, duration=0.3, angle=90.0, angleVariance=180.0, speed=220.0, speedVariance=60.0,
                 radialAcceleration=-120.0, tangentialAcceleration=80.0, tangentialAccelVariance=20.0,
                 sourcePositionVariancex=10.0, sourcePositionVariancey=10.0, particleLifespan=1.2,
                 particleLifespanVariance=0.3, startParticleSize=30.0, startParticleSizeVariance=10.0,
                 finishParticleSize=4.0, **colour('startColor', 1.0, 0.5, 0.8, 1.0),
                 **colour('startColorVariance', 0.0, 0.3, 0.2, 0.0), **colour('finishColor', 1.0, 1.0, 1.0, 0.0))
        blend = ADDITIVE
    elif name == 'flowers':
        # petals tossed up and tumbling down
        p.update(maxParticles=60, duration=0.4, angle=90.0, angleVariance=70.0, speed=220.0, speedVariance=60.0,
                 gravityy=-260.0, sourcePositionVariancex=20.0, particleLifespan=1.5, particleLifespanVariance=0.4,
                 startParticleSize=40.0, startParticleSizeVariance=10.0, finishParticleSize=30.0,
                 rotationStartVariance=180.0, rotationEnd=360.0, rotationEndVariance=180.0,
                 **colour('startColor', 0.95, 0.5, 0.7, 1.0), **colour('startColorVariance', 0.05, 0.4, 0.3, 0.0),
                 **colour('finishColor', 1.0, 1.0, 1.0, 0.0))
        blend = NORMAL
    elif name == 'ring':
        # radial mode: a ring widening around the shoes while it turns
        p.update(maxParticles=80, duration=0.5, emitterType=1, angle=0.0, angleVariance=360.0, maxRadius=10.0,
                 maxRadiusVariance=4.0, minRadius=170.0, minRadiusVariance=20.0, rotatePerSecond=120.0,
                 rotatePerSecondVariance=30.0, particleLifespan=1.0, particleLifespanVariance=0.2,
                 startParticleSize=26.0, startParticleSizeVariance=8.0, finishParticleSize=6.0,
                 **colour('startColor', 0.6, 0.9, 1.0, 1.0), **colour('finishColor', 1.0, 1.0, 1.0, 0.0))
        blend = ADDITIVE
    elif name == 'cap_burst':
        # the cap burst; the scene sets both colours by cap number, these are the defaults
        p.update(maxParticles=150, duration=0.4, angle=90.0, angleVariance=180.0, speed=260.0, speedVariance=80.0,
                 gravityy=-200.0, sourcePositionVariancex=20.0, sourcePositionVariancey=10.0, particleLifespan=1.2,
                 particleLifespanVariance=0.4, startParticleSize=34.0, startParticleSizeVariance=12.0,
                 finishParticleSize=6.0, **colour('startColor', 1.0, 0.3, 0.3, 1.0),
                 **colour('startColorVariance', 0.5, 0.5, 0.5, 0.0), **colour('finishColor', 0.3, 0.3, 1.0, 0.4),
                 **colour('finishColorVariance', 0.5, 0.5, 0.5, 0.0))
        blend = ADDITIVE
    else:
        raise ValueError('unknown particle preset %r' % name)
    return p, blend


def build(entry, params, texture_png=None):
    """Property list bytes for a particle entry. texture_png: PNG bytes to embed (texture=embedded:...)."""
    p, blend = preset(params['preset'])
    doc = dict(BASE)
    doc.update(p)
    doc['sourcePositionx'] = float(params.get('x', 0))
    doc['sourcePositiony'] = float(params.get('y', 0))
    doc['blendFuncSource'], doc['blendFuncDestination'] = blend
    doc['configName'] = entry.name.rsplit('.', 1)[0]
    texture = params['texture']
    if texture.startswith('embedded:'):
        # a name that is no file: the engine finds no such file and decodes the embedded picture
        doc['textureFileName'] = doc['configName'] + '_texture.png'
        doc['textureImageData'] = base64.b64encode(gzip.compress(texture_png, mtime=0)).decode('ascii')
    else:
        doc['textureFileName'] = texture
    for key in ('maxParticles', 'emitterType', 'blendFuncSource', 'blendFuncDestination'):
        doc[key] = int(doc[key])
    return plistlib.dumps(doc, fmt=plistlib.FMT_XML, sort_keys=True)


EMBEDDED_TEXTURES = {'star': 'Particle_Star.png', 'soft': 'Particle_Soft.png'}
