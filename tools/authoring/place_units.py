import os
D=os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', 'content', 'stages')
imp=set('~#cx')
# stage: (map, music, title, party{char:(x,y)}, enemies[(char,x,y)])
P=lambda **k:k
stages={
 # a crowd up the village road against the landing
 1:(1,11,'渡し場の夜 (bandits and a mercenary at the ferry landing)',
    {'0':(6,4),'1':(6,5),'5':(4,4)},
    [('a',15,2),('a',16,5),('a',14,8),('b',18,4),('a',17,9),('a',18,1),('a',19,7),('a',11,1),('a',12,9)]),
 # the pools split the field; the bandits come round them
 2:(2,11,'葦原の道 (the reed marsh road)',
    {'0':(2,3),'1':(3,4),'5':(1,3)},
    [('a',10,3),('a',12,5),('b',15,5),('a',13,9),('a',17,2),('a',18,7),('b',19,4),('a',16,9)]),
 # one bridge and a slow ford over a deep river, enemies on both banks
 3:(3,11,'古い石橋 (the old stone bridge)',
    {'0':(2,5),'1':(2,4),'2':(3,5),'5':(0,5)},
    [('a',9,5),('a',15,4),('b',16,5),('b',17,8),('a',15,1),('a',14,9),('a',19,5),('a',18,2),('b',19,8),('a',18,0)]),
 # the wolf comes first and alone: kill it before the pack arrives
 4:(4,11,'狼の森 (the wolf forest)',
    {'0':(3,3),'1':(4,3),'2':(2,4),'3':(3,4),'5':(2,3)},
    [('a',15,9),('e',13,4),('a',17,1),('b',18,7),('a',19,3),('b',18,5)]),
 # up the terraces from the foot of the slope against the knights
 5:(5,11,'段々畑 (the terraced fields)',
    {'0':(6,10),'1':(7,10),'2':(8,10),'3':(9,10),'4':(10,10),'5':(8,9)},
    [('f',10,2),('f',3,2),('b',6,5),('b',12,6),('b',16,6),('c',18,2),('c',1,2)]),
 # into the burning town from the east; an archer and a stone soldier behind the fires
 6:(6,11,'燃える町 (the burning town)',
    {'0':(18,3),'1':(18,7),'2':(17,3),'3':(17,7),'4':(19,2),'5':(19,4)},
    [('a',10,3),('a',12,8),('a',8,7),('b',6,3),('b',5,7),('c',2,3),('d',4,2),('h',1,4),('a',0,7)]),
 # holding the ward stone in the middle of the garden
 7:(7,12,'結界の庭 (the ward statues\' garden)',
    {'0':(8,6),'1':(11,6),'2':(8,2),'3':(11,2),'4':(7,4),'5':(10,5)},
    [('h',1,4),('h',18,1),('h',9,10),('g',18,8),('g',1,1),('h',1,7)]),
 # the one bridge over the moat before the gate, archers behind the attackers
 8:(8,12,'南門の攻防 (the siege of the south gate)',
    {'0':(14,5),'1':(14,4),'2':(14,6),'3':(16,4),'4':(16,6),'5':(18,5),'6':(15,5)},
    [('a',6,5),('a',5,3),('a',5,7),('b',3,5),('d',0,4),('d',0,6)]),
 # pursuit: the party strung out along the pass, hunted from the west and south
 9:(9,12,'北の峠 (the mountain pass)',
    {'0':(15,5),'1':(16,5),'2':(14,6),'3':(17,5),'4':(15,4),'5':(18,5),'6':(13,5)},
    [('e',1,4),('b',7,9),('b',3,5),('b',5,3),('c',0,5),('c',4,8)]),
 # ambush: the party on the central island, waded at from every side
 10:(10,12,'沈んだ修道院 (the drowned monastery)',
    {'0':(9,4),'1':(10,4),'2':(11,4),'3':(12,4),'4':(13,4),'5':(12,5),'6':(13,5),'7':(10,3)},
    [('b',3,2),('b',18,5),('b',16,2),('c',4,8),('c',16,8),('f',16,10),('g',0,5),('h',8,8)]),
 # the causeway under the siege engine's fire
 11:(11,12,'湖の土手道 (the lake causeway)',
    {'0':(1,3),'1':(1,7),'2':(0,4),'3':(0,6),'4':(1,4),'5':(0,5),'6':(1,6),'7':(1,5)},
    [('i',12,3),('c',16,3),('c',16,7),('c',9,5),('c',13,7),('c',19,3),('c',19,7),('h',18,3),('h',18,7),('h',11,7)]),
 # the throne hall
 12:(12,13,'霧の玉座 (the Mist King\'s throne)',
    {'0':(3,3),'1':(3,7),'2':(4,5),'3':(9,5),'4':(1,3),'5':(0,5),'6':(1,7),'7':(2,5)},
    [('j',15,5)]),
}
for n,(m,mus,title,party,en) in stages.items():
    terr=open(f'{D}/map{m:02d}.txt').read().split('\n')[:11]
    g=[['.']*20 for _ in range(11)]
    units=[(c,x,y) for c,(x,y) in party.items()]+en
    for c,x,y in units:
        best=None
        for d in range(0,6):
            for dx in range(-d,d+1):
                for dy in range(-d,d+1):
                    if abs(dx)+abs(dy)!=d: continue
                    X,Y=x+dx,y+dy
                    if 0<=X<20 and 0<=Y<11 and terr[Y][X] not in imp and g[Y][X]=='.':
                        best=(X,Y); break
                if best: break
            if best: break
        if best!=(x,y): print('stage',n,c,(x,y),'->',best)
        g[best[1]][best[0]]=c
    with open(f'{D}/stage{n:02d}.txt','w') as f:
        f.write(f'; ステージ {n}: {title}\nmap {m:02d}\nmusic {mus}\ndeploy\n')
        for r in g: f.write(''.join(r)+'\n')
print('ok')
